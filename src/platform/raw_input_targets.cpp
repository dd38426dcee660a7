/*
 * Holds the two registrations, the open key picker and the macro routing, as plain file-scope
 * pointers; setting null unregisters.
 */
#include "platform/raw_input_targets.h"

namespace rawinput {
namespace {

KeyPickerTarget* g_pKeyboard = nullptr;
MacroRouteTarget* g_pMacroDlg = nullptr;

} // namespace

KeyPickerTarget* openKeyPicker() {
    return g_pKeyboard;
}

void setOpenKeyPicker(KeyPickerTarget* picker) {
    g_pKeyboard = picker;
}

MacroRouteTarget* macroRouting() {
    return g_pMacroDlg;
}

void setMacroRouting(MacroRouteTarget* routing) {
    g_pMacroDlg = routing;
}

} // namespace rawinput
