/*
 * Translates virtual-key codes into keyboard usage codes for the BLE NumPad. KeypadPressedKeys
 * keeps the distinct usages held at once in press order, up to KEYPAD_PRESSED_KEYS_MAX.
 * pressedKeysText names those keys through a caller-given function and then adds the held mouse
 * buttons.
 */
#include "keypads/keypad_pressed_keys.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr UINT kLeftShiftMakeCode = 0x2A;

// The keys outside the letter, digit and function-key runs.
constexpr std::array<std::pair<UINT, BYTE>, 43> kSingleKeys{{
    {0x08, 0x2A}, {0x09, 0x2B}, {0x0D, 0x28}, {0x11, 0xE0}, {0x12, 0xE2}, {0x5B, 0xE3}, {0x15, 0xE6},
    {0xE5, 0xE6}, {0x19, 0xE4}, {0x13, 0x48}, {0x14, 0x39}, {0x1B, 0x29}, {0x20, 0x2C}, {0x21, 0x4B},
    {0x22, 0x4E}, {0x23, 0x4D}, {0x24, 0x4A}, {0x25, 0x50}, {0x26, 0x52}, {0x27, 0x4F}, {0x28, 0x51},
    {0x2C, 0x46}, {0x2D, 0x49}, {0x2E, 0x4C}, {0x5D, 0x65}, {0x6A, 0x55}, {0x6B, 0x57}, {0x6D, 0x56},
    {0x6E, 0x63}, {0x6F, 0x54}, {0x90, 0x53}, {0x91, 0x47}, {0xBA, 0x33}, {0xBB, 0x2E}, {0xBC, 0x36},
    {0xBD, 0x2D}, {0xBE, 0x37}, {0xBF, 0x38}, {0xC0, 0x35}, {0xDB, 0x2F}, {0xDC, 0x31}, {0xDD, 0x30},
    {0xDE, 0x34},
}};

// Mouse buttons are joined with " +  " (plus and two spaces), unlike the " + " between keys.
void appendHeld(QString& text, const QString& held) {
    if (!text.isEmpty())
        text += QStringLiteral(" +  ");
    text += held;
}

} // namespace

// Letters map in a run from 0x04, so 'C' gives 0x06. Digits '1' to '9' give 0x1E to 0x26 and '0'
// gives 0x27. Codes 0x70 to 0x7B map from 0x3A, 0x61 to 0x69 from 0x59, and 0x60 gives 0x62.
// Everything else goes through kSingleKeys, and a code found nowhere gives 0.
BYTE bleNumPadUsageOfVirtualKey(UINT virtualKey, UINT makeCode) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return static_cast<BYTE>(0x04 + (virtualKey - 'A'));
    if (virtualKey >= '1' && virtualKey <= '9')
        return static_cast<BYTE>(0x1E + (virtualKey - '1'));
    if (virtualKey == '0')
        return 0x27;
    if (virtualKey >= 0x70 && virtualKey <= 0x7B)
        return static_cast<BYTE>(0x3A + (virtualKey - 0x70));
    if (virtualKey >= 0x61 && virtualKey <= 0x69)
        return static_cast<BYTE>(0x59 + (virtualKey - 0x61));
    if (virtualKey == 0x60)
        return 0x62;
    // Shift is split by make code: 0x2A gives 0xE1, and any other make code gives 0xE5.
    if (virtualKey == 0x10)
        return makeCode == kLeftShiftMakeCode ? 0xE1 : 0xE5;
    for (const auto& [key, usage] : kSingleKeys) {
        if (key == virtualKey)
            return usage;
    }
    return 0;
}

// Refuses a usage already held or a press beyond the maximum; the return value tells whether it
// was added.
bool KeypadPressedKeys::Press(int usage) {
    if (m_usages.size() >= KEYPAD_PRESSED_KEYS_MAX ||
        std::find(m_usages.begin(), m_usages.end(), usage) != m_usages.end())
        return false;
    m_usages.push_back(usage);
    return true;
}

// Removes every copy of usage; releasing a key not held does nothing.
void KeypadPressedKeys::Release(int usage) {
    std::erase(m_usages, usage);
}

// Only the low byte of each usage is named. For example, usages {4, 5} with the left button held
// give name(4) + " + " + name(5) + " +  M-L"; a mouse button alone gives just "M-L".
QString pressedKeysText(std::span<const int> usages, KeypadHeldButtons buttons,
                        QString (*keyName)(std::uint32_t usage)) {
    QString text;
    for (std::size_t i = 0; i < usages.size(); ++i) {
        if (i != 0)
            text += QStringLiteral(" + ");
        text += keyName(static_cast<std::uint32_t>(usages[i]) & 0xFF);
    }
    if (buttons.left)
        appendHeld(text, QStringLiteral("M-L"));
    if (buttons.middle)
        appendHeld(text, QStringLiteral("M-M"));
    if (buttons.right)
        appendHeld(text, QStringLiteral("M-R"));
    return text;
}
