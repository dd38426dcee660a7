/*
 * Maps the function popup's command ids to what they do to an X key's record. FindPopupCommand
 * finds a command in the fixed table or, for the device-macro id range, builds one on the spot.
 * PopupCommandTarget turns a Target command into its target bits, and PopupCommandEntry adds the
 * key's source bits. Macro ids appear in neither table, so both lookups test that range before
 * searching.
 */
#include "keyboards/function_popup.h"

#include "keyboards/full_key_positions.h"
#include "keyboards/full_remap_targets.h"

#include <algorithm>

constexpr std::array<FunctionPopupCommand, 15> FunctionPopupCommands{{
    {ID_POPUP_DEFAULT, 119, 606, PopupSubmenu::Button, PopupAction::Default},
    {ID_POPUP_KEYBOARD, 120, 158, PopupSubmenu::Button, PopupAction::Keyboard},
    {32825, 131, 587, PopupSubmenu::Mouse, PopupAction::Target},      // LEFT
    {32826, 132, 593, PopupSubmenu::Mouse, PopupAction::Target},      // RIGHT
    {32828, 134, 594, PopupSubmenu::Mouse, PopupAction::Target},      // MIDDLE
    {32823, 130, 581, PopupSubmenu::Multimedia, PopupAction::Target}, // CALCULATOR
    {32779, 114, 250, PopupSubmenu::Multimedia, PopupAction::Target}, // Web
    {32780, 115, 249, PopupSubmenu::Multimedia, PopupAction::Target}, // Search
    {32781, 116, 247, PopupSubmenu::Multimedia, PopupAction::Target}, // E-Mail
    {32783, 118, 248, PopupSubmenu::Multimedia, PopupAction::Target}, // Media
    {32818, 124, 598, PopupSubmenu::Multimedia, PopupAction::Target}, // VOLUME DOWN
    {32819, 125, 588, PopupSubmenu::Multimedia, PopupAction::Target}, // MUTE
    {32817, 123, 599, PopupSubmenu::Multimedia, PopupAction::Target}, // VOLUME UP
    {ID_POPUP_MACRO_STOP, 236, POPUP_MACRO_ICON, PopupSubmenu::Macro, PopupAction::Target},
    {ID_POPUP_DISABLE, 138, 157, PopupSubmenu::Button, PopupAction::Default},
}};

namespace {

// One Target command's single target bit; function marks a function target, which also needs the
// function flag in FUNCTION_TARGET_BYTE.
struct TargetBit {
    UINT commandId;
    std::size_t byte;
    BYTE mask;
    bool function;
};

// Commands not listed here, such as DEFAULT, KEYBOARD and DISABLE, give no target.
constexpr TargetBit kTargetBits[] = {
    {32825, MOUSE_TARGET_BYTE, MOUSE_LEFT_MASK, false},
    {32826, MOUSE_TARGET_BYTE, MOUSE_RIGHT_MASK, false},
    {32828, MOUSE_TARGET_BYTE, MOUSE_MIDDLE_MASK, false},
    {32823, MACRO_TARGET_BYTE, CALCULATOR_MASK, false},
    {32779, 2, FUNCTION_BIT, true}, // Web
    {32780, 3, FUNCTION_BIT, true}, // Search
    {32781, 4, FUNCTION_BIT, true}, // E-Mail
    {32783, 6, FUNCTION_BIT, true}, // Media
    {32818, 7, FUNCTION_BIT, true}, // Volume down
    {32819, 8, FUNCTION_BIT, true}, // Mute
    {32817, 9, FUNCTION_BIT, true}, // Volume up
    {ID_POPUP_MACRO_STOP, MACRO_TARGET_BYTE, MACRO_STOP_MASK, false},
};

// Both ends are inclusive: POPUP_MACRO_COUNT ids in all.
bool isMacroCommand(UINT commandId) {
    return commandId >= ID_POPUP_FIRST_MACRO && commandId <= ID_POPUP_LAST_MACRO;
}

} // namespace

std::optional<FunctionPopupCommand> FindPopupCommand(UINT commandId) {
    if (isMacroCommand(commandId)) {
        // The range test above keeps this unsigned subtraction from wrapping; macro indexes from
        // TARGET_MACRO_COUNT up get the Nothing action.
        const bool named = commandId - ID_POPUP_FIRST_MACRO < TARGET_MACRO_COUNT;
        return FunctionPopupCommand{commandId, 0, POPUP_MACRO_ICON, PopupSubmenu::Macro,
                                    named ? PopupAction::Target : PopupAction::Nothing};
    }
    const auto found = std::find_if(
        FunctionPopupCommands.begin(), FunctionPopupCommands.end(),
        [commandId](const FunctionPopupCommand& command) { return command.commandId == commandId; });
    if (found == FunctionPopupCommands.end())
        return std::nullopt;
    return *found;
}

std::optional<RemapTarget> PopupCommandTarget(UINT commandId) {
    // Starts all zero, so the result holds only the bits set below.
    RemapTarget target{};
    if (isMacroCommand(commandId)) {
        const UINT macro = commandId - ID_POPUP_FIRST_MACRO;
        if (macro >= TARGET_MACRO_COUNT)
            return std::nullopt;
        // Macro k sets bit k of MACRO_TARGET_BYTE: macro 3 gives 0x08.
        target[MACRO_TARGET_BYTE] = static_cast<BYTE>(1u << macro);
        return target;
    }
    for (const TargetBit& bit : kTargetBits) {
        if (bit.commandId != commandId)
            continue;
        target[bit.byte] = bit.mask;
        // A function target carries two bits: FUNCTION_BIT in its own byte and
        // FUNCTION_TARGET_MASK in FUNCTION_TARGET_BYTE; Web, for instance, sets byte 2 as well.
        if (bit.function)
            target[FUNCTION_TARGET_BYTE] = FUNCTION_TARGET_MASK;
        return target;
    }
    return std::nullopt;
}

std::optional<FullRemapEntry> PopupCommandEntry(UINT commandId, int keyIndex, bool fnLayer) {
    // The key is checked before the command, so a key that is not an X key yields nullopt for any
    // command.
    if (!IsPopupKey(keyIndex))
        return std::nullopt;
    const auto target = PopupCommandTarget(commandId);
    if (!target)
        return std::nullopt;
    return FullRemapEntry{SourceKeysOf(keyIndex, fnLayer), *target};
}
