/*
 * Maps a function-menu command id, for a given keypad kind, to an action and the target it
 * carries; the caller applies it to the key's record. NumPad-only commands yield None on the BLE
 * NumPad. Macro commands are recognised by their offset from ID_KEYPAD_MACRO_FIRST.
 */
#include "keypads/keypad_menu_commands.h"

namespace {

KeypadMenuCommand store(const KeypadTarget& target) {
    return {KeypadMenuAction::StoreTarget, target};
}

} // namespace

// DEFAULT and DISABLE share RemoveRecord. CHANGE LAYER carries StoreInLayers so the target lands
// in both layers' maps. An unknown id falls through to None.
KeypadMenuCommand keypadMenuCommand(KeypadKind kind, UINT commandId) {
    const bool numPad = kind == KeypadKind::NumPad;
    switch (commandId) {
    case ID_KEYPAD_DEFAULT:
    case ID_KEYPAD_DISABLE:
        return {KeypadMenuAction::RemoveRecord, {}};
    case ID_KEYPAD_KEYBOARD:
        return {KeypadMenuAction::PickKeys, {}};
    case ID_KEYPAD_CHANGE_LAYER:
        if (!numPad)
            return {};
        return {KeypadMenuAction::StoreInLayers, functionTarget(KeypadFunction::ChangeLayer)};
    case ID_KEYPAD_MOUSE_LEFT:
        return store(mouseButtonTarget(KEYPAD_MOUSE_LEFT));
    case ID_KEYPAD_MOUSE_RIGHT:
        return store(mouseButtonTarget(KEYPAD_MOUSE_RIGHT));
    case ID_KEYPAD_MOUSE_MIDDLE:
        return store(mouseButtonTarget(KEYPAD_MOUSE_MIDDLE));
    case ID_KEYPAD_WEB:
        return store(functionTarget(KeypadFunction::Web));
    case ID_KEYPAD_SEARCH:
        return store(functionTarget(KeypadFunction::Search));
    case ID_KEYPAD_EMAIL:
        return store(functionTarget(KeypadFunction::EMail));
    case ID_KEYPAD_PAUSE:
        if (!numPad)
            return {};
        return store(functionTarget(KeypadFunction::Desk));
    case ID_KEYPAD_MEDIA:
        return store(functionTarget(KeypadFunction::Media));
    case ID_KEYPAD_VOLUME_DOWN:
        return store(functionTarget(KeypadFunction::VolumeDown));
    case ID_KEYPAD_MUTE:
        return store(functionTarget(KeypadFunction::Mute));
    case ID_KEYPAD_VOLUME_UP:
        return store(functionTarget(KeypadFunction::VolumeUp));
    case ID_KEYPAD_CALCULATOR:
        return store(calculatorTarget(kind));
    case ID_KEYPAD_MACRO_STOP:
        return store(macroStopTarget(kind));
    default:
        break;
    }
    // The macro index is the offset, so 32851 names macro 2. Offsets of 30 or more, or a macro
    // that macroTarget refuses for this kind, give None.
    if (commandId >= ID_KEYPAD_MACRO_FIRST && commandId < ID_KEYPAD_MACRO_FIRST + KEYPAD_MENU_MACROS_MAX) {
        if (const auto target = macroTarget(kind, commandId - ID_KEYPAD_MACRO_FIRST))
            return store(*target);
    }
    return {};
}
