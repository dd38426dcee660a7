#pragma once

#include "keypads/keypad_model.h"
#include "keypads/keypad_target.h"
#include "platform/win_types.h"

#include <cstddef>

// The commands of a keypad key's function menu and what each does to the key's record.

inline constexpr UINT ID_KEYPAD_DEFAULT = 32814;
inline constexpr UINT ID_KEYPAD_KEYBOARD = 32815;
inline constexpr UINT ID_KEYPAD_CHANGE_LAYER = 32795; // NumPad only
inline constexpr UINT ID_KEYPAD_MOUSE_LEFT = 32825;
inline constexpr UINT ID_KEYPAD_MOUSE_RIGHT = 32826;
inline constexpr UINT ID_KEYPAD_MOUSE_MIDDLE = 32828;
inline constexpr UINT ID_KEYPAD_PAUSE = 32822; // NumPad only
inline constexpr UINT ID_KEYPAD_CALCULATOR = 32823;
inline constexpr UINT ID_KEYPAD_WEB = 32779;
inline constexpr UINT ID_KEYPAD_SEARCH = 32780;
inline constexpr UINT ID_KEYPAD_EMAIL = 32781;
inline constexpr UINT ID_KEYPAD_MEDIA = 32783;
inline constexpr UINT ID_KEYPAD_VOLUME_DOWN = 32818;
inline constexpr UINT ID_KEYPAD_MUTE = 32819;
inline constexpr UINT ID_KEYPAD_VOLUME_UP = 32817;
inline constexpr UINT ID_KEYPAD_MACRO_STOP = 32848;
// Device macro i is ID_KEYPAD_MACRO_FIRST + i; the menu lists at most this many.
inline constexpr UINT ID_KEYPAD_MACRO_FIRST = 32849;
inline constexpr std::size_t KEYPAD_MENU_MACROS_MAX = 30;
inline constexpr UINT ID_KEYPAD_DISABLE = 32844;

enum class KeypadMenuAction {
    None,          // the command stores nothing on this keypad
    RemoveRecord,  // DEFAULT and DISABLE
    PickKeys,      // KEYBOARD: the key picker decides
    StoreTarget,   // the key's record gets target
    StoreInLayers, // CHANGE LAYER: target goes into both layers' key maps
};

struct KeypadMenuCommand {
    KeypadMenuAction action = KeypadMenuAction::None;
    KeypadTarget target{};
};

KeypadMenuCommand keypadMenuCommand(KeypadKind kind, UINT commandId);
