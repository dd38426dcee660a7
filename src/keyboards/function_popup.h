#pragma once

#include "keyboards/full_reprogram_block.h"

#include <array>
#include <cstddef>
#include <optional>

// The commands of the function popup of the X1 to X4 keys: what each does to the key's
// record. The page builds the menu from this table and runs the chosen command.

enum class PopupSubmenu { Button, Mouse, Multimedia, Macro };

enum class PopupAction {
    Default,  // the key's records in both layers go; its own face comes back
    Keyboard, // key editing through the key picker
    Target,   // the key gets a record with the command's target
    Nothing,  // device macros 7 to 30, which a target cannot name
};

struct FunctionPopupCommand {
    UINT commandId = 0;
    UINT stringId = 0; // menu text; 0 for the device macros, whose text is the macro's name
    UINT iconId = 0;
    PopupSubmenu submenu = PopupSubmenu::Button;
    PopupAction action = PopupAction::Target;
};

inline constexpr UINT ID_POPUP_DEFAULT = 32814;
inline constexpr UINT ID_POPUP_KEYBOARD = 32815;
inline constexpr UINT ID_POPUP_DISABLE = 32844;
inline constexpr UINT ID_POPUP_MACRO_STOP = 32848;
// Device macro i (from 0) of theDeviceMacros has command id ID_POPUP_FIRST_MACRO + i.
inline constexpr UINT ID_POPUP_FIRST_MACRO = 32849;
inline constexpr std::size_t POPUP_MACRO_COUNT = 30;
inline constexpr UINT ID_POPUP_LAST_MACRO = ID_POPUP_FIRST_MACRO + POPUP_MACRO_COUNT - 1;
inline constexpr UINT POPUP_MACRO_ICON = 802;

// Submenu entries (popup items without a command): texts and item ids.
inline constexpr UINT POPUP_MOUSE_STRING = 122;
inline constexpr UINT POPUP_MULTIMEDIA_STRING = 121;
inline constexpr UINT POPUP_MACRO_STRING = 139;
inline constexpr UINT POPUP_MULTIMEDIA_ITEM_ID = 1;
inline constexpr UINT POPUP_MOUSE_ITEM_ID = 2;
inline constexpr UINT POPUP_MACRO_ITEM_ID = 4;

// The commands with a fixed text, each submenu's in menu order; BUTTON reads DEFAULT,
// KEYBOARD, then the MOUSE, MULTIMEDIA and MACRO submenus, then DISABLE. The device macros
// follow MACRO STOP in the MACRO submenu.
extern const std::array<FunctionPopupCommand, 15> FunctionPopupCommands;

// The command of an id, the device macros included; nullopt for an id that is no command.
std::optional<FunctionPopupCommand> FindPopupCommand(UINT commandId);

// The target bits of a Target command (a function target with its function bit); nullopt
// for every other id.
std::optional<RemapTarget> PopupCommandTarget(UINT commandId);

// The record a Target command stores for the X key keyIndex: the key's bit (with the
// Fn-layer bit when fnLayer) and the command's target; nullopt when the command is no
// Target command or the key is no X key.
std::optional<FullRemapEntry> PopupCommandEntry(UINT commandId, int keyIndex, bool fnLayer);
