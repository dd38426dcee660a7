/*
 * Runs the split keyboard's key picker as a dialog. The constructor makes one latching button per
 * key plus OK and close, and OnInitDialog binds the key-button array, paints the layout's picture,
 * places every key and writes the captions. A click posts the key's command to OnKeyCheck, which
 * brings m_TargetKeys and m_nKeyCount up to date through ApplySplitKeyCheck. A key press on the
 * computer's keyboard reaches eventFilter from the dialog or any of its buttons, goes through
 * PreTranslateMessage to OnPhysicalKey, flips the matching button and posts that same command, so
 * both paths end in OnKeyCheck. The first paint hands each button the part of the picture behind
 * it.
 */
#include "keyboards/ui/split_keyboard.h"

#include "controls/draw_text.h"
#include "controls/mem_cdc.h"
#include "controls/ui/gdip_button.h"
#include "keyboards/split_key_captions.h"
#include "keyboards/split_key_layout.h"
#include "keyboards/split_picker_keys.h"
#include "platform/key_message.h"
#include "platform/resource_images.h"
#include "platform/virtual_keys.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

const QString kPngType = QStringLiteral("PNG");
constexpr UINT kTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
static_assert(kTextFormat == 37);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(156, 156, 156);
constexpr UINT kCloseFace = 150;
constexpr UINT kOkFace = 154;
constexpr UINT kCheckedKeyFace = 221;
const QRect kCloseRect(1106, 19, 14, 14);
const QRect kOkRect(502, 418, 63, 24);

// Takes the button's whole state, changes only its image and puts it back, so captions, check
// style and checked state stay as they were.
void setFace(CGdipButton& button, UINT face) {
    KeyButtonState state;
    KeyButtonArray::Capture(button, state);
    state.imageId = face;
    KeyButtonArray::Apply(state, button);
}

} // namespace

CSplitKeyboard::CSplitKeyboard(QWidget* page) : CommandDialog(page) {
    setObjectName(QStringLiteral("SplitKeyPicker"));
    setWindowTitle(QStringLiteral("Keyboard"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetDragMoves(true);
    m_keyControls.reserve(SPLIT_KEY_COUNT);
    for (std::size_t i = 0; i < SPLIT_KEY_COUNT; ++i) {
        const UINT id = SplitKeyControlId(i);
        // Control ids come from SplitKeyControlId per index. Each key also gets the dialog's event
        // filter, so a key press made while a key button has focus still reaches
        // PreTranslateMessage.
        auto* key = new CGdipButton(this);
        key->SetDlgCtrlID(id);
        key->setObjectName(QStringLiteral("key%1").arg(id));
        key->SetCheckBoxStyle(true);
        key->installEventFilter(this);
        BindButton(key, id);
        // Every key id leads to the same handler, which maps the id back to its index.
        m_commands.on(id, [this](UINT control) { OnKeyCheck(control); });
        m_keyControls.push_back(key);
    }
    m_btnOk = new CGdipButton(this);
    m_btnOk->SetDlgCtrlID(IDOK);
    m_btnOk->setObjectName(QStringLiteral("ok"));
    m_btnOk->installEventFilter(this);
    BindButton(m_btnOk, IDOK);
    m_btnClose = new CGdipButton(this);
    m_btnClose->SetDlgCtrlID(IDCANCEL);
    m_btnClose->setObjectName(QStringLiteral("close"));
    m_btnClose->installEventFilter(this);
    BindButton(m_btnClose, IDCANCEL);
    installEventFilter(this);
}

// The shared array is released only when its first button is this picker's key 0, so an array
// bound to another picker's buttons is left bound.
CSplitKeyboard::~CSplitKeyboard() {
    // The key-button array keeps what the keys hold while no picker exists.
    SplitPickerKeyArrays* arrays = SplitPickerKeyArrays::Current();
    if (arrays != nullptr && arrays->buttons.IsBound() && arrays->buttons.Button(0) == KeyControl(0))
        arrays->buttons.Release();
}

// The picker's own arrays, with the US captions, are made only when no program-wide arrays exist
// at the moment of the call.
KeyButtonArray& CSplitKeyboard::KeyButtons() {
    if (SplitPickerKeyArrays::Current() == nullptr)
        m_ownArrays = std::make_unique<SplitPickerKeyArrays>(SplitKeyLabelsUs);
    return SplitPickerKeyArrays::Current()->buttons;
}

// An index past the last key gives nullptr, which every caller in this file checks for except the
// FN key lookup in OnPhysicalKey.
CGdipButton* CSplitKeyboard::KeyControl(std::size_t index) const {
    return index < m_keyControls.size() ? m_keyControls[index] : nullptr;
}

void CSplitKeyboard::DoDataExchange() {
    KeyButtons().Bind(this);
}

// The layout code chooses the ISO or ANSI picture. Without that resource the canvas is
// SPLIT_PICKER_WIDTH by SPLIT_PICKER_HEIGHT and all black; with it, the PNG is drawn over black,
// so its transparent parts show black.
bool CSplitKeyboard::OnInitDialog() {
    DoDataExchange();
    const bool iso = isIsoLayout(m_nLayoutCode);
    const QImage png = platform::loadPngResource(iso ? PNG_SPLIT_PICKER_ISO : PNG_SPLIT_PICKER_ANSI);
    m_picture = QImage(png.isNull() ? QSize(SPLIT_PICKER_WIDTH, SPLIT_PICKER_HEIGHT) : png.size(),
                       QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::black);
    if (!png.isNull()) {
        QPainter painter(&m_picture);
        painter.drawImage(QPoint(0, 0), png);
    }

    KeyButtonArray& keys = KeyButtons();
    for (std::size_t i = 0; i < SPLIT_KEY_COUNT; ++i) {
        const SplitKeyPlace place = SplitPickerKeyPlace(i, m_nLayoutCode);
        // Face and place come from the layout for each key, and all keys share one checked face.
        // Keys the layout does not show are hidden but still exist.
        keys.Change(i, [&](KeyButtonState& state) {
            state.imageId = place.face;
            state.checkedImageId = kCheckedKeyFace;
            state.hasCheckedImage = true;
            state.checkBox = true;
            state.checked = false;
            state.checkedLook = false;
        });
        CGdipButton* key = m_keyControls[i];
        key->setGeometry(place.rect.ToQRect());
        key->setVisible(place.shown);
        // The macro keys cannot be picked.
        key->setEnabled(i < 1 || i > 4);
    }
    // Sized to its picture where it stands: the window system places it over its page.
    setFixedSize(m_picture.size());

    // Close and OK get fixed faces and fixed places in dialog coordinates, so they do not move
    // with the layout.
    setFace(*m_btnClose, kCloseFace);
    m_btnClose->setGeometry(kCloseRect);
    setFace(*m_btnOk, kOkFace);
    m_btnOk->setGeometry(kOkRect);
    m_btnOk->SetCaption(QStringLiteral("OK"), kTextFormat, kWhite);

    DrawKeyLabels();
    return true;
}

// Upper text holds the FN legend in 10-point bold, and lower text holds the key's main caption in
// 12-point bold, both white and centred.
void CSplitKeyboard::SetKeyLabel(std::size_t index, const QString& text, bool upper) {
    if (upper)
        KeyButtons().SetUpperText(index, text, makeFont(10, 700, QStringLiteral("Arial")), kTextFormat,
                                  kWhite);
    else
        KeyButtons().SetLowerText(index, text, makeFont(12, 700, QStringLiteral("Arial")), kTextFormat,
                                  kWhite);
}

// Writes the captions in three passes, and the later ones overwrite the earlier. First each key
// gets its Dorlanite label, or the US table's text when there are no labels or the entry is empty.
// Then the FN legends and any icons go on the upper line. Last, keys 1 to 4 become grey M1 to M4
// and the FN key becomes FN, whatever the tables gave them.
void CSplitKeyboard::DrawKeyLabels() {
    const KeyLabelArray<SPLIT_KEY_COUNT>* labels = DorlaniteKeyLabels();
    for (std::size_t i = 0; i < SPLIT_KEY_COUNT; ++i) {
        const QString label =
            labels != nullptr && !(*labels)[i].isEmpty() ? (*labels)[i] : SplitKeyLabelsUs[i].Text();
        SetKeyLabel(i, label, false);
    }
    for (const SplitFnLegend& legend : SplitFnLegends) {
        SetKeyLabel(legend.keyIndex, legend.Text(), true);
        if (legend.image != 0) {
            KeyButtons().Change(legend.keyIndex, [&](KeyButtonState& state) { state.iconId = legend.image; });
        }
    }
    for (std::size_t i = 1; i <= 4; ++i)
        KeyButtons().SetLowerText(i, QStringLiteral("M%1").arg(i), makeFont(14, 700, QStringLiteral("Arial")),
                                  kTextFormat, kGrey);
    KeyButtons().SetLowerText(SPLIT_FN_KEY, QStringLiteral("FN"), makeFont(16, 700, QStringLiteral("Arial")),
                              kTextFormat, kWhite);
}

// GetCheck already holds the state after the click. The button's look follows it, and the bitmap
// and key count are changed for this one index under the current layout code. Ids that map to no
// key are ignored.
void CSplitKeyboard::OnKeyCheck(UINT controlId) {
    const std::optional<std::size_t> index = SplitKeyIndexOfControl(controlId);
    CGdipButton* key = index ? KeyControl(*index) : nullptr;
    if (key == nullptr)
        return;
    const bool checked = key->GetCheck() != 0;
    key->SetCheckedLook(checked);
    ApplySplitKeyCheck(m_TargetKeys, m_nKeyCount, *index, checked, m_nLayoutCode);
    if (controlId == IDC_ALT_LEFT)
        setFocus(Qt::OtherFocusReason);
}

// Maps the virtual key and key data to a control and to whether FN comes with it. The state flips:
// a checked key becomes 0, an unchecked one becomes 1.
void CSplitKeyboard::OnPhysicalKey(unsigned virtualKey, std::uint32_t keyData) {
    const std::optional<SplitPickerKeyPress> press = SplitPickerKeyOf(virtualKey, keyData);
    if (!press)
        return;
    const std::optional<std::size_t> index = SplitKeyIndexOfControl(press->controlId);
    CGdipButton* key = index ? KeyControl(*index) : nullptr;
    if (key == nullptr)
        return;
    const int state = key->GetCheck() != 0 ? 0 : 1;
    key->SetCheck(state);
    // The FN key takes the same state, and its command is posted before the key's own, so the FN
    // check is handled first.
    if (press->withFn) {
        KeyControl(SPLIT_FN_KEY)->SetCheck(state);
        platform::PostCommand(this, IDC_FN_KEY);
    }
    // The command is posted rather than run here. OnKeyCheck runs later from the event loop and
    // reads the state just set.
    platform::PostCommand(this, press->controlId);
}

// Only key presses are looked at. Key-down and system key-down go on to OnPhysicalKey. Any key
// outside the list below still returns false after that, so normal handling goes on.
bool CSplitKeyboard::PreTranslateMessage(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress)
        return false;
    const std::optional<KeyMessage> message = keyMessageFromEvent(event);
    if (!message)
        return false;
    if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN)
        OnPhysicalKey(message->virtualKey, message->keyData);
    // These keys only select their keys: they neither press the focused button nor end the
    // dialog, and F1 asks for no help.
    switch (message->virtualKey) {
    case VK_LWIN:
    case VK_RWIN:
    case VK_SPACE:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_F1:
        return true;
    default:
        return false;
    }
}

// The dialog and every button filter through here, so a key press is seen whichever one has focus.
// A press that PreTranslateMessage takes stops here.
bool CSplitKeyboard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && PreTranslateMessage(*static_cast<QKeyEvent*>(event)))
        return true;
    return CommandDialog::eventFilter(watched, event);
}

void CSplitKeyboard::CaptureButtonBackgrounds(CMemCDC& memory) {
    for (CGdipButton* key : m_keyControls)
        key->SetBackground(memory);
    m_btnOk->SetBackground(memory);
    m_btnClose->SetBackground(memory);
}

// Only the first paint draws the picture into memory and hands it to the buttons as backgrounds.
// The flag is cleared first, so later paints just draw the picture.
void CSplitKeyboard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_bFirstErase) {
        m_bFirstErase = false;
        CMemCDC memory(&painter, rect());
        memory.drawImage(QPoint(0, 0), m_picture);
        CaptureButtonBackgrounds(memory);
    }
    painter.drawImage(QPoint(0, 0), m_picture);
}
