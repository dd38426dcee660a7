/*
 * Shows a frameless, always-on-top window that records a key combination for one mouse button and
 * hands it to the Button page that opened it. ShowForButton stores the owner page, its kind and
 * the button index, then loads that button's current keys. Raw keyboard records are fed to
 * RecordRawKey, Again empties the combination, and OK gives the page the text and six key bytes or
 * posts its DEFAULT command instead. Each paint draws the title, the combination and the badge
 * onto a copy of the panel.
 */
#include "keyentry/ui/button_keyboard.h"

#include "controls/draw_text.h"
#include "controls/gdiplus_bitmap.h"
#include "controls/mem_cdc.h"
#include "controls/ui/gdip_button.h"
#include "platform/ui/page_slots.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

const QString kPngType = QStringLiteral("PNG");
constexpr COLORREF kTextColour = RGB(255, 255, 255);
constexpr UINT kTitleFormat = DT_LEFT | DT_TOP | DT_SINGLELINE;
constexpr UINT kCombinationFormat = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
// DT_CENTER (1), DT_VCENTER (4) and DT_WORDBREAK (16) add up to 21, and the assert ties the flags
// to that value.
static_assert(kCombinationFormat == 21);

// Creates an image button as a child of the window, gives it its command id and face picture,
// places it, and binds it so that its clicks reach the window's command table.
CGdipButton* makeButton(CButtonKeyboard* window, UINT id, UINT face, const QRect& place, const char* name) {
    auto* button = new CGdipButton(window);
    button->SetDlgCtrlID(id);
    button->setObjectName(QLatin1String(name));
    // The faces carry the words.
    ButtonLook look = button->Look();
    look.imageId = face;
    button->SetLook(look);
    button->setGeometry(place);
    window->BindButton(button, id);
    return button;
}

} // namespace

CButtonKeyboard::CButtonKeyboard(QWidget* hub) : CommandDialog(hub) {
    setObjectName(QStringLiteral("ButtonKeyboard"));
    setWindowTitle(QStringLiteral("Keyboard"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetDragMoves(true);
    setFixedSize(kWidth, kHeight);

    m_btnOk = makeButton(this, IDOK, PNG_OK, kOkRect, "ok");
    m_btnAgain = makeButton(this, IDC_AGAIN, PNG_AGAIN, kAgainRect, "again");
    m_btnCancel = makeButton(this, IDCANCEL, PNG_CANCEL, kCancelRect, "cancel");

    m_commands.on(IDOK, [this](UINT) { OnBnClickedOk(); });
    m_commands.on(IDC_AGAIN, [this](UINT) { OnBnClickedAgain(); });

    // The filter goes on the window and on each of its buttons, so a key event that reaches any of
    // them passes through PreTranslateMessage first.
    for (QObject* watched : {static_cast<QObject*>(this), static_cast<QObject*>(m_btnOk),
                             static_cast<QObject*>(m_btnAgain), static_cast<QObject*>(m_btnCancel)})
        watched->installEventFilter(this);
}

CButtonKeyboard::~CButtonKeyboard() = default;

CButtonKeyboard* ButtonKeyboard() {
    return qobject_cast<CButtonKeyboard*>(buttonKeyboardWindow());
}

bool CButtonKeyboard::OnInitDialog() {
    return true;
}

void CButtonKeyboard::LoadPanel() {
    m_hPanel = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    m_hPanel.fill(Qt::black);
    CGdiPlusBitmapResource panel;
    // Without its picture the window still works: black, with its buttons and text.
    if (!panel.Load(PNG_PANEL, kPngType))
        return;
    QPainter painter(&m_hPanel);
    painter.drawImage(QPoint(0, 0), *panel.Bitmap());
}

void CButtonKeyboard::ShowForButton(QWidget* ownerPage, int ownerKind, int buttonIndex, DWORD lo, DWORD hi) {
    m_nButtonIndex = buttonIndex;
    m_nOwnerKind = ownerKind;
    m_pOwnerPage = ownerPage;
    // Only buttons 0 to 8 load their stored keys. For any other index the combination left from
    // the previous showing stays, and the title is empty.
    if (buttonIndex >= 0 && buttonIndex <= 8)
        SetKeys(lo, hi);
    update();
    show();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void CButtonKeyboard::SetKeys(DWORD lo, DWORD hi) {
    m_Combination = KeyCombinationOfEntry(lo, hi);
    update(kCombinationArea);
    setFocus(Qt::OtherFocusReason);
}

void CButtonKeyboard::OnRawKeyboard(const RAWKEYBOARD& record) {
    RecordRawKey(m_Combination, record);
    update(kCombinationArea);
}

void CButtonKeyboard::OnBnClickedAgain() {
    m_Combination = KeyCombination{};
    update(kCombinationArea);
    setFocus(Qt::OtherFocusReason);
}

void CButtonKeyboard::OnBnClickedOk() {
    const QString text = CombinationText();
    const auto keys = m_Combination.KeyBytes();
    // A page that went away while the window was up receives nothing.
    QWidget* page = m_pOwnerPage.data();
    if (page != nullptr) {
        // HandOffOf chooses the path from the text and the owner kind. On the assign path, a page
        // that does not implement IKeyCombinationOwner receives nothing.
        if (HandOffOf(text, m_nOwnerKind) == KeyCombinationHandOff::AssignKeys) {
            if (auto* owner = dynamic_cast<IKeyCombinationOwner*>(page))
                owner->AssignKeyboardKey(text, keys.data());
        } else {
            platform::PostCommand(page, ID_BUTTON_DEFAULT);
        }
    }
    OnOK();
}

// Returns true for the keys the window swallows: Space and F1 on both press and release, and
// Alt+F4, Return, Enter and Escape on press only. Because of this, they never reach the watched
// object or CommandDialog's filter.
bool CButtonKeyboard::PreTranslateMessage(const QKeyEvent& event) const {
    const int key = event.key();
    if (key == Qt::Key_Space || key == Qt::Key_F1)
        return true;
    if (event.type() != QEvent::KeyPress)
        return false;
    if (key == Qt::Key_F4 && event.modifiers().testFlag(Qt::AltModifier))
        return true;
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool CButtonKeyboard::eventFilter(QObject* watched, QEvent* event) {
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (keyEvent && PreTranslateMessage(*static_cast<QKeyEvent*>(event)))
        return true;
    return CommandDialog::eventFilter(watched, event);
}

// Only the first erase does any work: it draws the panel through a memory DC and hands that DC to
// the buttons as their backgrounds. Later erases return at once, so the captured backgrounds stay
// those of the bare panel.
bool CButtonKeyboard::OnEraseBkgnd(QPainter* dc) {
    if (!m_bFirstErase)
        return true;
    CMemCDC memory(dc, rect());
    m_bFirstErase = false;
    memory.drawImage(QPoint(0, 0), Panel());
    CaptureButtonBackgrounds(memory);
    return true;
}

void CButtonKeyboard::CaptureButtonBackgrounds(CMemCDC& memory) {
    for (CGdipButton* button : {m_btnOk, m_btnAgain, m_btnCancel})
        button->SetBackground(memory);
}

void CButtonKeyboard::OnPaint(QPainter* dc) {
    PaintPanel(*dc, rect());
}

void CButtonKeyboard::PaintPanel(QPainter& painter, const QRect& client) {
    // Drawn whole off the screen and copied in one go, so the text never flickers.
    QImage memory = m_hPanel.isNull() ? QImage(client.size(), QImage::Format_ARGB32_Premultiplied) : m_hPanel;
    if (m_hPanel.isNull())
        memory.fill(Qt::black);
    {
        QPainter graphics(&memory);
        graphics.setRenderHint(QPainter::Antialiasing);
        graphics.setRenderHint(QPainter::TextAntialiasing);
        graphics.setFont(makeFont(20, 700, uiFontFace()));
        graphics.setPen(colorFromRef(kTextColour));
        DrawTextFormat(graphics, ButtonKeyboardPanelTitle(m_nButtonIndex),
                       QRect(kTitlePosition, QPoint(client.right(), client.bottom())), kTitleFormat);
        DrawTextFormat(graphics, CombinationText(), kCombinationArea, kCombinationFormat);
        DrawPngResource(&graphics, kBadgePosition.x(), kBadgePosition.y(), PNG_BADGE);
    }
    painter.drawImage(client.topLeft(), memory);
}

// The erase pass runs before the paint pass, so on the first paint the buttons capture their
// backgrounds before any text is drawn.
void CButtonKeyboard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    OnEraseBkgnd(&painter);
    OnPaint(&painter);
}
