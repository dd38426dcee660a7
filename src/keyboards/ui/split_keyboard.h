#pragma once

#include "keyboards/split_reprogram_block.h"
#include "keytables/ui/key_window_arrays.h"
#include "platform/ui/command_dialog.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>

class CGdipButton;
class CMemCDC;
class QKeyEvent;

// The split keyboard's key picker: the keyboard's picture with its 91 keys as latching
// buttons; the user picks any set of keys, with or without FN, by clicking them or pressing
// the same keys on the computer's keyboard, and confirms with OK. Enter and Escape select
// their keys and end nothing; only OK (IDOK) and the close button (IDCANCEL) end it.
//
// The caller sets m_TargetKeys, m_nKeyCount and m_nLayoutCode, runs DoModal and, after
// IDOK only, reads m_TargetKeys and m_nKeyCount (the selected keys other than FN). The
// picker opens with every key deselected whatever the bitmap holds.
class CSplitKeyboard : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 103;
    static constexpr UINT IDC_FN_KEY = 1019;
    static constexpr UINT IDC_ALT_LEFT = 1079;

    explicit CSplitKeyboard(QWidget* page);
    ~CSplitKeyboard() override;

    SplitKeyBitmap m_TargetKeys{};
    BYTE m_nKeyCount = 0;
    int m_nLayoutCode = 105;

    CGdipButton* KeyControl(std::size_t index) const;
    CGdipButton& OkButton() const { return *m_btnOk; }
    CGdipButton& CloseButton() const { return *m_btnClose; }
    const QImage& Picture() const { return m_picture; }

    // A key-down from the dialog's message loop: flips the key that the virtual key stands
    // for and lets its handler bring the bitmap up to date.
    void OnPhysicalKey(unsigned virtualKey, std::uint32_t keyData);

protected:
    bool OnInitDialog() override;
    void DoDataExchange();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnKeyCheck(UINT controlId);
    void DrawKeyLabels();
    void SetKeyLabel(std::size_t index, const QString& text, bool upper);
    void CaptureButtonBackgrounds(CMemCDC& memory);
    // True when the key event is taken and goes no further.
    bool PreTranslateMessage(const QKeyEvent& event);
    KeyButtonArray& KeyButtons();

    std::vector<CGdipButton*> m_keyControls;
    CGdipButton* m_btnOk;
    CGdipButton* m_btnClose;
    QImage m_picture;
    bool m_bFirstErase = true;
    // The program-wide arrays when the program has built them, else the picker's own.
    std::unique_ptr<SplitPickerKeyArrays> m_ownArrays;
};
