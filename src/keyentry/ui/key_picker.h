#pragma once

#include "keyentry/remap_target.h"
#include "keyentry/ui/key_picture_dialog.h"
#include "keytables/ui/key_window_arrays.h"
#include "platform/raw_input.h"
#include "platform/raw_input_targets.h"

#include <memory>
#include <optional>

class QKeyEvent;

// The modal key picker of the keyboard and keypad pages: up to six keys of the 108-key
// picture, picked by clicking them or by pressing and releasing them on the physical
// keyboard, handed back as a RemapTarget.
//
// The caller writes m_KeyBitmap (the record's target) and sets m_nKeyCount to 0, runs
// DoModal, and on IDOK copies m_KeyBitmap back; m_nKeyCount 0 then means no key is selected.
// The dialog always opens with every key unchecked; bits that no click touches come back as
// they went in.
//
// While it exists the picker is the open key picker of the raw input (rawinput::
// openKeyPicker()), so raw key records reach it instead of the pages.
class CKeyboard : public CKeyPictureDialog, public rawinput::KeyPickerTarget {
    Q_OBJECT
public:
    static constexpr UINT IDD = 184;
    // The left Alt key: a click on it hands the focus back to the dialog.
    static constexpr UINT IDC_KEY_LEFT_ALT = 1079;
    static constexpr UINT IDS_SIX_KEYS_AT_MOST = 238;

    explicit CKeyboard(QWidget* pParent);
    ~CKeyboard() override;

    RemapTarget m_KeyBitmap{};
    BYTE m_nKeyCount = 0;

    // A raw keyboard record for the open picker: key releases toggle their key.
    static void KeyDown(const RAWKEYBOARD* record);
    void KeyDown(const RAWKEYBOARD& record) override;
    // Toggles the key that the released physical key stands for, as a click would.
    void KeyUp(WORD vk, WORD flags, WORD makeCode);

    // The key's look follows its check state; the count byte takes the number of checked
    // keys, and a seventh key is refused with a message and unchecked. The key's bit follows
    // when the key was not refused. False when refused.
    bool UpdateKeyCount(UINT controlId, std::size_t index);

protected:
    bool OnInitDialog() override;
    void DoDataExchange();
    // Enter, Escape, Space, F1 and the Windows keys end or trigger nothing.
    bool PreTranslateMessage(const QKeyEvent& event) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnKeyButton(UINT controlId);
    std::size_t CheckedKeyCount() const;
    KeyButtonArray& KeyButtons();
    std::span<QString> KeyLabels();

    // The program-wide arrays when the program has built them, else the dialog's own.
    std::unique_ptr<KeyboardKeyArrays> m_ownArrays;
};

// What an accepted picker handed back: the target and the number of keys checked in it
// (0: none).
struct PickedKeys {
    RemapTarget target{};
    BYTE count = 0;
};

// Runs a picker over page that starts from target; nothing when it was not accepted.
std::optional<PickedKeys> PickKeys(QWidget* page, const RemapTarget& target);
