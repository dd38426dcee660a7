/*
 * Turns keys into macro key events, taken either from raw keyboard records or from the on-screen
 * key picker. The static OnRawKeyboard forwards each record to the dialog in g_pAddKeyboard, and
 * the instance overload tracks held keys and calls KeyDown or KeyUp. Those set usage and go on
 * through OnKeyCaptured or OnKeyReleased to TakeUsage, which updates the static last-key values
 * that LastKeyEvent packs into an event. In add mode each event goes straight into the editor; in
 * edit mode only the dialog's event changes until OnOK closes it. The statics outlive the dialog,
 * so a new add dialog starts from the previous key.
 */
#include "macros/ui/add_keyboard.h"

#include "controls/draw_text.h"
#include "controls/ui/digits_only.h"
#include "keyentry/ui/keyboard_add.h"
#include "keytables/key_names.h"
#include "macros/macro_strings.h"
#include "macros/ui/macro_edit.h"
#include "macros/ui/macro_edit_look.h"
#include "platform/app_ini.h"
#include "platform/prompts.h"
#include "platform/string_table.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CAddKeyboard* g_pAddKeyboard = nullptr;
int CAddKeyboard::LastKeyVk = 48;
int CAddKeyboard::LastKeyScan = 11;
int CAddKeyboard::LastKeyFlags = MACRO_KEY_PRESS_RELEASE;

namespace {

constexpr UINT IDS_EDIT = 181;

} // namespace

CAddKeyboard::CAddKeyboard(QWidget* parent) : CommandDialog(parent) {
    g_pAddKeyboard = this;
    setObjectName(QStringLiteral("AddKeyboard"));
    setFont(MacroItemDialogFont());
    setFixedSize(330, 150);

    m_hint = new QLabel(this);
    m_hint->setGeometry(12, 12, 306, 24);
    m_keyField = new QLineEdit(this);
    m_keyField->setObjectName(QStringLiteral("keyField"));
    // The field shows the key taken; typing goes to the capture, not into the text.
    m_keyField->setReadOnly(true);
    m_key = new QPushButton(QStringLiteral("KEY"), this);
    m_key->setObjectName(QStringLiteral("key"));
    m_key->setGeometry(230, 50, 88, 26);
    m_delayLabel = new QLabel(this);
    m_delayLabel->setGeometry(12, 92, 50, 22);
    m_delay = new QLineEdit(this);
    m_delay->setObjectName(QStringLiteral("delay"));
    m_delay->setGeometry(64, 92, 80, 22);
    setDigitsOnly(m_delay);
    m_delayRange = new QLabel(QStringLiteral("ms ( 10~4294967 )"), this);
    m_delayRange->setGeometry(150, 92, 170, 22);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(121, 118, 88, 26);

    BindButton(m_key, IDC_KEY);
    BindButton(ok, IDOK);
    m_commands.on(IDC_KEY, [this](UINT) { OnKey(); });
    m_commands.on(IDOK, [this](UINT) { OnOK(); });
    m_commands.on(IDC_FOCUS_KEY_FIELD, [this](UINT) { m_keyField->setFocus(Qt::OtherFocusReason); });

    // The dialog filters key presses for itself and every child, so eventFilter can drop keys such
    // as Return and Escape before Qt acts on them.
    for (QObject* watched :
         {static_cast<QObject*>(this), static_cast<QObject*>(m_keyField), static_cast<QObject*>(m_delay),
          static_cast<QObject*>(m_key), static_cast<QObject*>(ok)})
        watched->installEventFilter(this);
}

CAddKeyboard::~CAddKeyboard() {
    // Cleared only while it still points here, so a newer dialog that replaced it keeps receiving
    // records.
    if (g_pAddKeyboard == this)
        g_pAddKeyboard = nullptr;
}

MacroEvent CAddKeyboard::LastKeyEvent() const {
    return MacroEvent::key(macroKeyCode(static_cast<BYTE>(LastKeyVk), static_cast<BYTE>(LastKeyScan)),
                           LastKeyFlags);
}

bool CAddKeyboard::OnInitDialog() {
    m_keyField->setFont(makeFont(32, 700, QStringLiteral("Arial")));
    m_keyField->setGeometry(12, 44, 210, 38);

    m_delayLabel->setText(platform::loadUiString(IDS_MACRO_DELAY));
    m_delay->setText(QString::number(g_AppIni.DelayTime));
    m_hint->setText(platform::loadUiString(IDS_HINT));
    const QString keyboardWord = platform::loadUiString(IDS_MACRO_KEYBOARD);
    if (event.type != 0) {
        setWindowTitle(QStringLiteral("%1 %2").arg(keyboardWord, platform::loadUiString(IDS_EDIT)));
    } else {
        setWindowTitle(QStringLiteral("%1 %2").arg(keyboardWord, platform::loadUiString(IDS_MACRO_ADD)));
        event = LastKeyEvent();
    }
    // editMode is set by the caller, not from the event type. In it the key field is locked, the
    // delay controls are hidden, and LastKeyFlags takes the edited event's flags so that later
    // captures keep them.
    if (editMode) {
        m_keyField->setText(GetKeyNameByUsage(static_cast<std::uint32_t>(VkToHidUsage(event.p1 & 0xFFFF))));
        m_keyField->setEnabled(false);
        LastKeyFlags = event.p2;
        m_delayLabel->hide();
        m_delay->hide();
        m_delayRange->hide();
    }
    move(x, y);
    // Queued rather than done now, so the key field takes focus only after this initialisation has
    // returned.
    platform::PostCommand(this, IDC_FOCUS_KEY_FIELD);
    return true;
}

void CAddKeyboard::OnRawKeyboard(const RAWKEYBOARD* record) {
    if (record != nullptr && g_pAddKeyboard != nullptr)
        g_pAddKeyboard->OnRawKeyboard(*record);
}

void CAddKeyboard::OnRawKeyboard(const RAWKEYBOARD& record) {
    // While the delay field has focus, keys count as typing rather than capture: the field is
    // re-read, clamped and stored as the default delay, and no event is made.
    if (m_delay->hasFocus()) {
        delay = ClampItemDelay(ReadEditNumber(m_delay->text()));
        g_AppIni.DelayTime = delay;
        return;
    }
    const bool press = record.Message == WM_KEYDOWN || record.Message == WM_SYSKEYDOWN;
    const bool release = record.Message == WM_KEYUP || record.Message == WM_SYSKEYUP;
    if (!press && !release)
        return;
    const int vk = record.VKey & 0xFF;
    // In edit mode each press replaces the key at once and releases are ignored, so no held-key
    // list is kept.
    if (editMode) {
        if (press)
            KeyDown(vk, record.Flags, record.MakeCode);
        return;
    }
    if (release) {
        // A release is dropped when nothing is held, so the both-halves branch below runs only
        // while some other key is still down.
        if (heldKeys.empty())
            return;
        const auto held = std::find(heldKeys.begin(), heldKeys.end(), vk);
        if (held != heldKeys.end()) {
            KeyUp(vk, record.Flags, record.MakeCode);
            heldKeys.erase(std::find(heldKeys.begin(), heldKeys.end(), vk));
        } else {
            // Its press was not seen: the macro gets both halves.
            KeyDown(vk, record.Flags, record.MakeCode);
            KeyUp(vk, record.Flags, record.MakeCode);
        }
        return;
    }
    // Repeated presses of a key already held are ignored, and so is any new key once kMaxHeldKeys
    // (6) are down.
    if (heldKeys.size() >= kMaxHeldKeys || std::find(heldKeys.begin(), heldKeys.end(), vk) != heldKeys.end())
        return;
    heldKeys.push_back(vk);
    KeyDown(vk, record.Flags, record.MakeCode);
}

void CAddKeyboard::KeyDown(int vk, int rawFlags, int makeCode) {
    if (vk == kRawFakeVirtualKey)
        return;
    usage = RawKeyToHidUsage(static_cast<std::uint16_t>(vk), static_cast<std::uint16_t>(makeCode),
                             static_cast<std::uint16_t>(rawFlags));
    down = true;
    OnKeyCaptured();
}

void CAddKeyboard::KeyUp(int vk, int rawFlags, int makeCode) {
    if (vk == kRawFakeVirtualKey)
        return;
    usage = RawKeyToHidUsage(static_cast<std::uint16_t>(vk), static_cast<std::uint16_t>(makeCode),
                             static_cast<std::uint16_t>(rawFlags));
    down = false;
    if (!editMode)
        OnKeyReleased();
}

bool CAddKeyboard::TakeUsage(int keyUsage) {
    if (keyUsage <= 0)
        return false;
    const std::uint16_t code = HidUsageToVk(static_cast<std::uint32_t>(keyUsage));
    // The usage maps back to a 16-bit code with the virtual key in the low byte and the scan code
    // in the high byte. A code missing from the key table is refused and the last key stays
    // unchanged.
    if (FindKeyIndex(code) < 0)
        return false;
    LastKeyVk = code & 0xFF;
    LastKeyScan = code >> 8;
    m_keyField->setText(GetKeyNameByUsage(static_cast<std::uint32_t>(keyUsage)));
    m_keyField->setCursorPosition(static_cast<int>(m_keyField->text().size()));
    return true;
}

void CAddKeyboard::InsertIntoEditor(const MacroEvent& keyEvent) {
    if (g_pMacroEdit == nullptr)
        return;
    // The key event goes in first and the default delay right after it, so each captured half gets
    // its own pause.
    g_pMacroEdit->AddEventAtSelection(keyEvent);
    g_pMacroEdit->AddEventAtSelection(MacroEvent::delay(g_AppIni.DelayTime));
}

void CAddKeyboard::OnKeyCaptured() {
    if (!TakeUsage(usage))
        return;
    if (editMode) {
        event.p1 = LastKeyEvent().p1;
        event.p2 = LastKeyFlags;
        return;
    }
    // In add mode a press always becomes a press-only event; the release becomes a separate event
    // in OnKeyReleased.
    LastKeyFlags = MACRO_KEY_PRESS;
    event = LastKeyEvent();
    InsertIntoEditor(event);
}

void CAddKeyboard::OnKeyReleased() {
    if (!TakeUsage(usage))
        return;
    LastKeyFlags = MACRO_KEY_RELEASE;
    event = LastKeyEvent();
    InsertIntoEditor(event);
}

void CAddKeyboard::OnKey() {
    CKeyboardAdd picker(this);
    // Starts at 0, which TakeUsage refuses, so OK without a chosen key changes nothing.
    picker.m_nUsage = 0;
    if (picker.DoModal() == static_cast<int>(IDOK) && TakeUsage(picker.m_nUsage)) {
        event.p1 = LastKeyEvent().p1;
        event.p2 = LastKeyFlags;
        if (editMode) {
            OnOK();
            return;
        }
        InsertIntoEditor(event);
    }
    platform::PostCommand(this, IDC_FOCUS_KEY_FIELD);
}

void CAddKeyboard::OnOK() {
    const long long typed = ReadEditNumber(m_delay->text());
    delay = ClampItemDelay(typed);
    if (editMode) {
        LastKeyFlags = event.p2;
    } else {
        // The clamped value becomes the default delay before the range check, so it is stored even
        // when the typed number is then refused.
        g_AppIni.DelayTime = delay;
        // The field is checked only where it is shown.
        if (typed < MACRO_ITEM_DELAY_MIN || typed > MACRO_ITEM_DELAY_MAX ||
            m_delay->text().trimmed().isEmpty()) {
            platform::prompts().message(ItemDelayRangeText(), platform::PromptButtons::Ok);
            return;
        }
    }
    EndDialog(static_cast<int>(IDOK));
}

bool CAddKeyboard::eventFilter(QObject* watched, QEvent* event) {
    // Returning true drops these presses before the dialog or the watched child sees them, so
    // Return, Enter and Escape cannot trigger the default button or close the dialog. Raw keyboard
    // records do not pass through here.
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Pause:
        case Qt::Key_Escape:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_F4:
            return true;
        default:
            break;
        }
    }
    return CommandDialog::eventFilter(watched, event);
}
