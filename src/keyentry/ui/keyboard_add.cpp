/*
 * Runs the single-key picker of the Add Keyboard dialog over the 105-key picture, with push-button
 * keys. A click on a key, or a key command posted from a release, goes to OnKeyButton. OnKeyButton
 * stores that key's usage in m_nUsage and posts IDOK. The event filter catches physical key
 * releases, and KeyOfRelease maps each one to a key: first by special cases for keys that share a
 * virtual key, then through the kPlainCodes table. KeyUp then posts that key's command, so a
 * release ends on the same path as a click. The destructor lets go of the key arrays when this
 * picker holds them.
 */
#include "keyentry/ui/keyboard_add.h"

#include "controls/ui/gdip_button.h"
#include "keyentry/remap_target.h"
#include "keytables/key_label_choice.h"
#include "platform/key_message.h"
#include "platform/language.h"
#include "platform/virtual_keys.h"

#include <QKeyEvent>

namespace {

// FN stores the right GUI usage here.
constexpr std::size_t kFnIndex = 97;
constexpr int kFnUsage = 0xE7;

// Picture indexes of the keys that KeyOfRelease picks by special case, not through kPlainCodes.
constexpr std::size_t kLeftShift = 74;
constexpr std::size_t kRightShift = 86;
constexpr std::size_t kMainEnter = 70;
constexpr std::size_t kKeypadEnter = 91;
constexpr std::size_t kLeftCtrl = 92;
constexpr std::size_t kLeftAlt = 94;
constexpr std::size_t kRightAlt = 96;
constexpr std::size_t kRightCtrl = 99;
// Exact key data that picks left Shift and keypad Enter; any other key data with the same virtual
// key picks the other key of the pair.
constexpr std::uint32_t kLeftShiftKeyData = 0xC02A0001;
constexpr std::uint32_t kKeypadEnterKeyData = 0xC11C0001;

constexpr UINT kVkShift = 0x10;
constexpr UINT kVkControl = 0x11;
constexpr UINT kVkMenu = 0x12;
constexpr UINT kVkHangul = 0x15;
constexpr UINT kVkHanja = 0x19;
constexpr UINT kVkLeftWin = 0x5B;
constexpr UINT kVkProcessKey = 0xE5;

// Key-up virtual keys of the keys that are picked by their own code alone.
struct KeyCode {
    std::size_t index;
    UINT vk;
};
// Searched in order and the first match wins; indexes 70, 74, 86, 91, 92, 94, 96 and 99 come only
// from the switch, and no release picks 75 or 97.
constexpr KeyCode kPlainCodes[] = {
    {0, 0x1B},  {1, 0x70},  {2, 0x71},   {3, 0x72},   {4, 0x73},   {5, 0x74},   {6, 0x75},   {7, 0x76},
    {8, 0x77},  {9, 0x78},  {10, 0x79},  {11, 0x7A},  {12, 0x7B},  {13, 0x2C},  {14, 0x91},  {15, 0x13},
    {16, 0xC0}, {17, 0x31}, {18, 0x32},  {19, 0x33},  {20, 0x34},  {21, 0x35},  {22, 0x36},  {23, 0x37},
    {24, 0x38}, {25, 0x39}, {26, 0x30},  {27, 0xBD},  {28, 0xBB},  {29, 0x08},  {30, 0x2D},  {31, 0x24},
    {32, 0x21}, {33, 0x90}, {34, 0x6F},  {35, 0x6A},  {36, 0x6D},  {37, 0x09},  {38, 0x51},  {39, 0x57},
    {40, 0x45}, {41, 0x52}, {42, 0x54},  {43, 0x59},  {44, 0x55},  {45, 0x49},  {46, 0x4F},  {47, 0x50},
    {48, 0xDB}, {49, 0xDD}, {50, 0xDC},  {51, 0x2E},  {52, 0x23},  {53, 0x22},  {54, 0x67},  {55, 0x68},
    {56, 0x69}, {57, 0x6B}, {58, 0x14},  {59, 0x41},  {60, 0x53},  {61, 0x44},  {62, 0x46},  {63, 0x47},
    {64, 0x48}, {65, 0x4A}, {66, 0x4B},  {67, 0x4C},  {68, 0xBA},  {69, 0xDE},  {71, 0x64},  {72, 0x65},
    {73, 0x66}, {76, 0x5A}, {77, 0x58},  {78, 0x43},  {79, 0x56},  {80, 0x42},  {81, 0x4E},  {82, 0x4D},
    {83, 0xBC}, {84, 0xBE}, {85, 0xBF},  {87, 0x26},  {88, 0x61},  {89, 0x62},  {90, 0x63},  {93, kVkLeftWin},
    {95, 0x20}, {98, 0x5D}, {100, 0x25}, {101, 0x28}, {102, 0x27}, {103, 0x60}, {104, 0x6E},
};

} // namespace

// The false makes the keys push buttons, so a click fires once and keeps no check.
CKeyboardAdd::CKeyboardAdd(QWidget* pParent) : CKeyPictureDialog(KEYBOARD_ADD_KEY_COUNT, false, pParent) {
    setObjectName(QStringLiteral("KeyboardAdd"));
    // Called for the side effect of PickerArrays, which makes the dialog's own arrays when the
    // program has built none.
    KeyButtons();
    for (std::size_t i = 0; i < KeyCount(); ++i) {
        m_commands.on(RemapTargetKeys[i].controlId, [this](UINT control) { OnKeyButton(control); });
        // With the filter on every key, on OK, on Cancel and on the dialog, releases are caught
        // whichever control has the focus.
        KeyControl(i)->installEventFilter(this);
    }
    OkButton().installEventFilter(this);
    CancelButton().installEventFilter(this);
    installEventFilter(this);
}

CKeyboardAdd::~CKeyboardAdd() {
    ReleasePickerArrays<KeyboardAddKeyArrays>();
}

KeyButtonArray& CKeyboardAdd::KeyButtons() {
    return PickerArrays(m_ownArrays, KeyLabelsUs105).buttons;
}

std::span<QString> CKeyboardAdd::KeyLabels() {
    return PickerArrays(m_ownArrays, KeyLabelsUs105).labels;
}

void CKeyboardAdd::DoDataExchange() {
    KeyButtons().Bind(this);
}

bool CKeyboardAdd::OnInitDialog() {
    DoDataExchange();
    // The interface language decides both the picture and the captions.
    const LANGID language = GetUiLangId();
    BuildKeyPicture(KeyButtons(), KeyLabels(), SingleKeyLabels(language), language);
    return true;
}

int CKeyboardAdd::UsageOfKey(std::size_t index) {
    // An index out of range gives 0, the value the caller gives m_nUsage before the dialog opens.
    if (index >= KEYBOARD_ADD_KEY_COUNT)
        return 0;
    if (index == kFnIndex)
        return kFnUsage;
    return RemapTargetKeys[index].usage;
}

std::optional<std::size_t> CKeyboardAdd::KeyOfRelease(UINT vk, std::uint32_t keyData) {
    // Virtual keys that more than one key shares are settled first; for example, VK_RETURN with
    // kKeypadEnterKeyData picks 91, and with any other key data it picks 70.
    switch (vk) {
    case VK_RETURN:
        return keyData == kKeypadEnterKeyData ? kKeypadEnter : kMainEnter;
    case kVkShift:
        return keyData == kLeftShiftKeyData ? kLeftShift : kRightShift;
    case kVkControl:
        // kVkControl always gives left Ctrl and kVkMenu always gives left Alt; right Ctrl comes
        // only from kVkHanja, and right Alt from kVkHangul or kVkProcessKey.
        return kLeftCtrl;
    case kVkMenu:
        return kLeftAlt;
    case kVkHangul:
    case kVkProcessKey:
        return kRightAlt;
    case kVkHanja:
        return kRightCtrl;
    default:
        break;
    }
    for (const KeyCode& code : kPlainCodes) {
        if (code.vk == vk)
            return code.index;
    }
    // A virtual key that is in neither the switch nor the table gives nothing, and the release is
    // ignored.
    return std::nullopt;
}

void CKeyboardAdd::OnKeyButton(UINT controlId) {
    const auto index = KeyIndexOfControl(controlId);
    if (!index || *index >= KeyCount())
        return;
    if (controlId == IDC_KEY_LEFT_ALT)
        setFocus(Qt::OtherFocusReason);
    // The usage is stored before IDOK is posted, so it is in place when DoModal returns.
    m_nUsage = UsageOfKey(*index);
    // IDOK is posted, not called, so the dialog ends from the queue after this handler has
    // returned.
    platform::PostCommand(this, IDOK);
}

void CKeyboardAdd::KeyUp(UINT vk, std::uint32_t keyData) {
    const auto index = KeyOfRelease(vk, keyData);
    // The table can name an index at or past KeyCount(); such a release is dropped.
    if (!index || *index >= KeyCount())
        return;
    // Posting the key's own command sends it through OnKeyButton as a click would, and OnKeyButton
    // then posts IDOK.
    platform::PostCommand(this, RemapTargetKeys[*index].controlId);
}

bool CKeyboardAdd::PreTranslateMessage(const QKeyEvent& event) {
    // Every release is eaten, whether or not it maps to a key, so no control sees a key release.
    if (event.type() == QEvent::KeyRelease) {
        // When no key message can be made from the event, nothing is posted, but the release is
        // still eaten.
        if (const auto message = keyMessageFromEvent(event))
            KeyUp(message->virtualKey, message->keyData);
        return true;
    }
    if (event.type() != QEvent::KeyPress)
        return false;
    switch (event.key()) {
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F1:
        return true;
    default:
        return false;
    }
}

bool CKeyboardAdd::eventFilter(QObject* watched, QEvent* event) {
    // Presses and releases both go through PreTranslateMessage; all other events go on to the base
    // filter.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        PreTranslateMessage(*static_cast<QKeyEvent*>(event)))
        return true;
    return CKeyPictureDialog::eventFilter(watched, event);
}
