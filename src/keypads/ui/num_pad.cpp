/*
 * Turns each raw keyboard record into a key press or release on the NumPad page, through
 * KeypadPage::PressKey, so the bottom strip shows the keys held.
 */
#include "keypads/ui/num_pad.h"

#include "keytables/key_names.h"

namespace {

// Raw input's key code of a key it could not name.
constexpr std::uint16_t kUnnamedVirtualKey = 0xFF;

} // namespace

CNumPad::CNumPad(QWidget* hub) : KeypadPage(KeypadKind::NumPad, hub) {}

void CNumPad::OnRawKeyboard(const RAWKEYBOARD& record) {
    const bool down = record.Message == WM_KEYDOWN || record.Message == WM_SYSKEYDOWN;
    const bool up = record.Message == WM_KEYUP || record.Message == WM_SYSKEYUP;
    // Any message other than down or up gets code 0, which passes the check below and is handed on
    // as a key let go.
    const std::uint16_t virtualKey = down || up ? record.VKey : 0;
    if (virtualKey == kUnnamedVirtualKey)
        return;
    PressKey(RawKeyToHidUsage(virtualKey, record.MakeCode, record.Flags), down);
}
