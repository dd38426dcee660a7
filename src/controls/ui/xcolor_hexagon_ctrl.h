#pragma once

#include "controls/xcolor_hexagon_cells.h"
#include "platform/win_types.h"

#include <optional>

#include <QImage>
#include <QRect>
#include <QWidget>

// Window styles the picker's owner passes to Create, with the Windows values.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;

// A colour picker drawn as a honeycomb of 127 small cells, a large white and a large black
// cell and two bottom rows of 15 cells. A click, a drag with the primary button or the
// arrow, Home and End keys select a cell; a changed colour is reported with
// WM_XCOLORPICKER_SELCHANGE, a double click with WM_XCOLORPICKER_SELENDOK, each with the colour
// and the control id. Painting, focus changes and SetColor report nothing.
class CXColorHexagonCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr COLORREF kNoColour = 0xFFFFFFFF;

    CXColorHexagonCtrl();
    ~CXColorHexagonCtrl() override;

    // False for a null parent. Places the control in the parent at rect; shown when style
    // has WS_VISIBLE, reachable by Tab with WS_TABSTOP. The initial colour is preselected.
    bool Create(DWORD style, const QRect& rect, QWidget* parent, UINT id, COLORREF initial = kNoColour,
                int toolTipFormat = 0);

    // Makes the colour current and selects the first cell of that colour, or none.
    CXColorHexagonCtrl& SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_crCurrent; }
    // The colour under the cells; kNoColour lets the parent's background show.
    void SetBackgroundColor(COLORREF colour);
    void SetToolTipFormat(int format) { m_nToolTipFormat = format; }
    int GetToolTipFormat() const { return m_nToolTipFormat; }

    UINT GetDlgCtrlID() const { return m_nCtrlId; }
    // The selected cell, or nullptr.
    const hexagon::HexagonCell* SelectedCell() const { return m_pSelected; }
    // Laid out when first asked for while shown; a hidden picker keeps none of it.
    const hexagon::HexagonImages& Images() const;

signals:
    void WM_XCOLORPICKER_SELCHANGE(COLORREF colour, UINT controlId);
    void WM_XCOLORPICKER_SELENDOK(COLORREF colour, UINT controlId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetSelection(const hexagon::HexagonCell* cell, bool notify);
    void BuildCellImage();

    mutable std::optional<hexagon::HexagonImages> m_images;
    QImage m_cellImage;
    const hexagon::HexagonCell* m_pSelected = nullptr;
    COLORREF m_crInitial = kNoColour;
    COLORREF m_crBackground = kNoColour;
    COLORREF m_crCurrent = kNoColour;
    int m_nToolTipFormat = 0;
    UINT m_nCtrlId = 0;
};
