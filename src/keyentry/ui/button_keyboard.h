#pragma once

#include "keyentry/key_combination.h"
#include "keyentry/key_combination_owner.h"
#include "platform/raw_input_targets.h"
#include "platform/ui/command_dialog.h"

#include <QImage>
#include <QPointer>
#include <QRect>

class CGdipButton;
class CMemCDC;
class QKeyEvent;
class QPainter;

// The floating window in which the user presses the key combination that a mouse button is
// to send. The hub makes the one instance at its start, hidden, keeps it in
// g_pButtonKeyboard and hands it every raw keyboard record, shown or not. A mouse Button page
// shows it for one of its buttons (ShowForButton); OK hands the combination to that page
// (IKeyCombinationOwner) and hides the window, Cancel only hides it. Borderless, on top,
// dragged by any free spot.
class CButtonKeyboard : public platform::CommandDialog, public rawinput::KeyRecordTarget {
    Q_OBJECT
public:
    static constexpr UINT IDD = 420;
    static constexpr UINT IDC_AGAIN = 3;
    static constexpr int kWidth = 296;
    static constexpr int kHeight = 184;

    static constexpr UINT PNG_PANEL = 533;
    static constexpr UINT PNG_OK = 529;
    static constexpr UINT PNG_AGAIN = 600;
    static constexpr UINT PNG_CANCEL = 528;
    static constexpr UINT PNG_BADGE = 534;

    // Where the combination is written, (22, 42) to (270, 120); repainted alone when it
    // changes.
    static constexpr QRect kCombinationArea{22, 42, 248, 78};
    static constexpr QPoint kTitlePosition{20, 14};
    static constexpr QPoint kBadgePosition{151, 11};
    static constexpr QRect kOkRect{26, 143, 85, 23};
    static constexpr QRect kAgainRect{115, 143, 67, 23};
    static constexpr QRect kCancelRect{188, 143, 67, 23};

    explicit CButtonKeyboard(QWidget* hub);
    ~CButtonKeyboard() override;

    // Set by the page that shows the window: itself (it receives the result), which of its
    // buttons is edited (0 to 8; chooses the panel title) and its mouse family.
    QPointer<QWidget> m_pOwnerPage;
    int m_nButtonIndex = 0;
    int m_nOwnerKind = OWNER_KIND_NONE;
    // The keys recorded so far.
    KeyCombination m_Combination;

    // The KEYBOARD command of a Button page: owner, kind and button stored, the button's
    // function record loaded when the index is 0 to 8, the window shown with the focus.
    void ShowForButton(QWidget* ownerPage, int ownerKind, int buttonIndex, DWORD lo, DWORD hi);

    // Loads the combination of the button whose function record is lo (bytes 0 to 3) and hi
    // (bytes 4 to 7), little-endian, and takes the focus.
    void SetKeys(DWORD lo, DWORD hi);

    // Every raw keyboard record of the program, while the window is hidden too.
    void OnRawKeyboard(const RAWKEYBOARD& record) override;

    // OK: the combination to the owner page, then the window hides.
    void OnBnClickedOk();
    // AGAIN: an empty combination.
    void OnBnClickedAgain();

    QString CombinationText() const { return KeyCombinationText(m_Combination); }

    CGdipButton& OkButton() const { return *m_btnOk; }
    CGdipButton& AgainButton() const { return *m_btnAgain; }
    CGdipButton& CancelButton() const { return *m_btnCancel; }
    // The panel picture over opaque black; null before the window is made.
    // Decoded when first needed: the window is made hidden at start and shown only for a
    // key-combination entry.
    const QImage& Panel() {
        if (m_hPanel.isNull())
            LoadPanel();
        return m_hPanel;
    }
    bool FirstErase() const { return m_bFirstErase; }

protected:
    bool OnInitDialog() override;
    // Alt+F4, Enter, Escape, Space and F1 close nothing and press no button.
    bool PreTranslateMessage(const QKeyEvent& event) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The first erase gives the buttons the panel under them; later erases draw nothing.
    bool OnEraseBkgnd(QPainter* dc);
    void OnPaint(QPainter* dc);
    void PaintPanel(QPainter& painter, const QRect& client);
    void CaptureButtonBackgrounds(CMemCDC& memory);
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadPanel();

    CGdipButton* m_btnOk;
    CGdipButton* m_btnAgain;
    CGdipButton* m_btnCancel;
    QImage m_hPanel;
    bool m_bFirstErase = true;
};

// The hub's key-combination window, or null while there is none.
CButtonKeyboard* ButtonKeyboard();
