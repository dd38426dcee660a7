/*
 * Runs the modal six-key picker over the 108-key picture. The constructor makes this dialog the
 * raw input's open key picker and sends every key's command to OnKeyButton. OnInitDialog binds the
 * key arrays and builds the picture. Each click, and each released physical key, ends in
 * UpdateKeyCount, which applies the toggle to m_KeyBitmap and m_nKeyCount. Raw records arrive
 * through the static KeyDown, which forwards them to whichever picker is open. A release flips the
 * key's check and posts the key's command, so it takes the same path as a click. PickKeys wraps
 * the whole round trip.
 */
#include "keyentry/ui/key_picker.h"

#include "controls/ui/gdip_button.h"
#include "keyentry/key_picker_sources.h"
#include "keytables/key_label_choice.h"
#include "platform/prompts.h"
#include "platform/string_table.h"

#include <QKeyEvent>

CKeyboard::CKeyboard(QWidget* pParent) : CKeyPictureDialog(KEY_PICKER_KEY_COUNT, true, pParent) {
    setObjectName(QStringLiteral("KeyPicker"));
    // From here until the destructor, raw key records reach this dialog; the destructor clears the
    // registration only while it still points here, so it never clears another picker's.
    rawinput::setOpenKeyPicker(this);
    // Called for the side effect of PickerArrays, which makes the dialog's own arrays when the
    // program has built none.
    KeyButtons();

    for (std::size_t i = 0; i < KeyCount(); ++i) {
        const UINT id = RemapTargetKeys[i].controlId;
        // Clicks and the commands that KeyUp posts both reach OnKeyButton through this handler.
        m_commands.on(id, [this](UINT control) { OnKeyButton(control); });
        // With the filter on every key, on OK, on Cancel and on the dialog itself, eventFilter
        // sees key presses whichever control has the focus.
        KeyControl(i)->installEventFilter(this);
    }
    OkButton().installEventFilter(this);
    CancelButton().installEventFilter(this);
    installEventFilter(this);
}

CKeyboard::~CKeyboard() {
    if (rawinput::openKeyPicker() == this)
        rawinput::setOpenKeyPicker(nullptr);
    // The program-wide arrays are let go only when their first bound button is this dialog's first
    // key.
    ReleasePickerArrays<KeyboardKeyArrays>();
}

KeyButtonArray& CKeyboard::KeyButtons() {
    return PickerArrays(m_ownArrays, KeyLabelsUs108).buttons;
}

std::span<QString> CKeyboard::KeyLabels() {
    return PickerArrays(m_ownArrays, KeyLabelsUs108).labels;
}

void CKeyboard::DoDataExchange() {
    KeyButtons().Bind(this);
}

bool CKeyboard::OnInitDialog() {
    DoDataExchange();
    // The keyboard layout in use decides both the picture and the captions.
    const LANGID language = KeyPickerLayoutLanguage();
    BuildKeyPicture(KeyButtons(), KeyLabels(), KeyPickerLabels(language), language);
    for (std::size_t i = 0; i < KeyCount(); ++i) {
        CGdipButton* key = KeyControl(i);
        // Because every key starts unchecked, CheckedKeyCount starts at 0, the same as the
        // m_nKeyCount that PickKeys sets.
        key->SetCheck(0);
        key->SetCheckedLook(false);
    }
    return true;
}

void CKeyboard::OnKeyButton(UINT controlId) {
    const auto index = KeyIndexOfControl(controlId);
    // Control ids that are not keys of this picture are ignored.
    if (!index || *index >= KeyCount())
        return;
    UpdateKeyCount(controlId, *index);
    if (controlId == IDC_KEY_LEFT_ALT)
        setFocus(Qt::OtherFocusReason);
}

bool CKeyboard::UpdateKeyCount(UINT, std::size_t index) {
    CGdipButton* key = KeyControl(index);
    if (key == nullptr)
        return false;
    // The check has already flipped by now, by the click itself or by KeyUp, so it is the state
    // the user wants.
    const bool checked = key->GetCheck() != 0;
    key->SetCheckedLook(checked);
    // The count passed in includes this key's new state; with six keys checked, a seventh arrives
    // as 7.
    if (ApplyKeyToggle(m_KeyBitmap, m_nKeyCount, index, checked, CheckedKeyCount()))
        return true;
    platform::prompts().message(platform::loadUiString(IDS_SIX_KEYS_AT_MOST), platform::PromptButtons::Ok);
    // Shown and counted as unchecked from now on; the count byte keeps the refused count.
    key->SetCheckedLook(false);
    key->SetCheck(0);
    return false;
}

std::size_t CKeyboard::CheckedKeyCount() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < KeyCount(); ++i) {
        if (KeyControl(i)->GetCheck() != 0)
            ++count;
    }
    return count;
}

void CKeyboard::KeyDown(const RAWKEYBOARD* record) {
    // With no open picker, or with a null record, nothing happens.
    rawinput::KeyPickerTarget* picker = rawinput::openKeyPicker();
    if (record != nullptr && picker != nullptr)
        picker->KeyDown(*record);
}

void CKeyboard::KeyDown(const RAWKEYBOARD& record) {
    // Only key-up and sys-key-up records act, so a key held down with auto-repeat still toggles
    // once.
    if (record.Message == WM_KEYUP || record.Message == WM_SYSKEYUP)
        KeyUp(record.VKey, record.Flags, record.MakeCode);
}

void CKeyboard::KeyUp(WORD vk, WORD flags, WORD makeCode) {
    if (vk == kRawFakeVirtualKey)
        return;
    // The raw key is turned into a usage from its virtual key, make code and flags, then into a
    // picture index; keys the picture lacks are dropped.
    const auto index = KeyIndexOfUsage(KeyPickerUsageOfRawKey(vk, makeCode, flags));
    if (!index || *index >= KeyCount())
        return;
    // The check flips now; the key's handler runs from the queue and reads it, as for a click.
    CGdipButton* key = KeyControl(*index);
    key->SetCheck(key->GetCheck() != 0 ? 0 : 1);
    platform::PostCommand(this, RemapTargetKeys[*index].controlId);
}

bool CKeyboard::PreTranslateMessage(const QKeyEvent& event) const {
    // Releases and other events pass through untouched.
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

bool CKeyboard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && PreTranslateMessage(*static_cast<QKeyEvent*>(event)))
        return true;
    return CKeyPictureDialog::eventFilter(watched, event);
}

std::optional<PickedKeys> PickKeys(QWidget* page, const RemapTarget& target) {
    CKeyboard picker(page);
    picker.m_KeyBitmap = target;
    // The caller's bits are kept, and the count starts from zero because the dialog counts only
    // keys checked in this session.
    picker.m_nKeyCount = 0;
    // Cancel or the close button gives nothing, and the edited bitmap goes away with the dialog.
    if (picker.DoModal() != static_cast<int>(IDOK))
        return std::nullopt;
    return PickedKeys{picker.m_KeyBitmap, picker.m_nKeyCount};
}
