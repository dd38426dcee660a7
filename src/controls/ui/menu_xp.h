#pragma once

#include "platform/win_types.h"

#include <memory>
#include <vector>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSize>
#include <QString>

class QPainter;
class QStyleOptionMenuItem;

// One item of a CMenuXP: a label with an optional icon, owned by the menu that holds it.
class CMenuXPItem {
public:
    static constexpr DWORD kMagic = 0x0505A0A0;

    CMenuXPItem() = default;
    virtual ~CMenuXPItem() = default;
    CMenuXPItem(const CMenuXPItem&) = delete;
    CMenuXPItem& operator=(const CMenuXPItem&) = delete;

    DWORD m_dwMagic = kMagic;
    UINT m_nID = 0;
    bool m_bSeparator = false;
    bool m_bSideBar = false;
    bool m_bButtonOnly = false;
    QString m_strText;
    QIcon m_hIcon;
    int m_nSize = 16; // icon size in pixels
};

class CMenuXPText : public CMenuXPItem {
public:
    CMenuXPText(UINT id, const QString& text, const QIcon& icon = QIcon());
};

// The size of a text item: (label + 8) high, at least the icon size + 4, and the label
// with room for the icon column on both sides, scaled from 96 dpi to the screen's.
QSize MeasureMenuItem(const QSize& labelSize, int iconSize, bool buttonOnly, qreal dpiX, qreal dpiY);

// The program's popup menu: every item is drawn by the menu itself, in the classic look
// (highlight bar, icons in a raised or sunken cell, the system check mark where a checked
// item has no icon) or the flat one (an icon column, an outlined selection). Items may be
// separators, a gradient side bar down the left edge, or square icon buttons without text.
// Chosen items are reported by their command id.
class CMenuXP : public QMenu {
    Q_OBJECT
public:
    static constexpr int kStyleClassic = 0;
    static constexpr int kStyleFlat = 2;

    explicit CMenuXP(QWidget* parent = nullptr);
    ~CMenuXP() override;

    // Appends the item with the pending column-break requests, which are then cleared.
    // The menu owns the item from now on. A side-bar item takes no row: the bar runs down
    // the menu's left edge.
    bool AppendItem(CMenuXPItem* item);
    // Appends the item as the entry that opens popup; the popup becomes a child of this
    // menu and goes with it.
    bool AppendPopup(CMenuXPItem* item, CMenuXP* popup);
    void CheckMenuItem(UINT id, bool checked);

    QAction* FindAction(UINT id) const;
    const CMenuXPItem* FindItem(UINT id) const;
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    const CMenuXPItem* ItemAt(int position) const;
    // The side-bar item, if one was appended.
    const CMenuXPItem* SideBar() const { return m_sideBar; }
    // The width the side bar takes at the left edge; 0 without one.
    int SideBarWidth() const;

    // The size and the drawing of one row, for the menu's style: option is the row's as the
    // menu made it, item the row's item (null for a row the menu did not get as an item).
    QSize MeasureItem(const QStyleOptionMenuItem& option, const CMenuXPItem* item) const;
    void DrawItem(QPainter& painter, const QStyleOptionMenuItem& option, const CMenuXPItem* item) const;
    // The item of the row whose style option the menu made last.
    const CMenuXPItem* StyledItem() const { return m_styledItem; }

    // Paints the mask of the icon's non-white pixels embossed: in the highlight colour one pixel
    // right and down, then in the shadow colour at rect.
    static void DrawDisabledIcon(QPainter& painter, const QRect& rect, const QIcon& icon,
                                 const QPalette& palette);
    static void FillSolid(QPainter& painter, const QRect& rect, const QColor& colour);
    // A vertical ramp of 256 steps from `from` at the bottom row to `to` at the top.
    static QImage CreateGradientBitmap(const QColor& from, const QColor& to, int width, int height);

    bool m_bBreak = false;
    bool m_bBreakBar = false;
    int m_nStyle = kStyleClassic;
    QColor m_clrBackground;
    QColor m_clrSelectedBar;
    QColor m_clrText;
    QColor m_clrSelectedText;
    QColor m_clrDisabledText;
    QColor m_clrSideBarStart = QColor(0, 0, 192);
    QColor m_clrSideBarEnd = QColor(0, 0, 0);
    QColor m_clrIconArea;

signals:
    void commandChosen(UINT id);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void paintEvent(QPaintEvent* event) override;

    virtual void DrawBackground(QPainter& painter, const QRect& rect, bool selected, bool disabled) const;
    virtual void DrawButton(QPainter& painter, const QRect& rect, bool selected, bool disabled,
                            bool checked) const;
    virtual void DrawIcon(QPainter& painter, const QRect& rect, const QIcon& icon, bool selected,
                          bool disabled) const;
    virtual void DrawSideBar(QPainter& painter, const QRect& rect, const QIcon& icon,
                             const QString& label) const;
    virtual void DrawCheckMark(QPainter& painter, const QRect& rect,
                               const QStyleOptionMenuItem& option) const;
    virtual void DrawIconColumn(QPainter& painter, const QRect& rect, bool selected, bool disabled,
                                bool checked) const;

private:
    // The colours, each the member when set, else the palette's.
    QColor Background() const;
    QColor SelectedBar() const;
    QColor IconArea() const;
    const CMenuXPItem* ItemOf(const QAction* action) const;

    std::vector<std::unique_ptr<CMenuXPItem>> m_items;
    std::vector<std::pair<const QAction*, const CMenuXPItem*>> m_actionItems;
    const CMenuXPItem* m_sideBar = nullptr;
    mutable const CMenuXPItem* m_styledItem = nullptr;
};
