#pragma once

#include "platform/raw_input.h"

#include <cstdint>
#include <optional>

// Linux key codes (evdev, as the kernel numbers the keys) to what a PC keyboard reports
// on Windows: the set-1 scan code with its E0 / E1 prefix and the virtual key. Virtual
// keys of the letter and punctuation keys are those of the US layout for the key's
// position.

struct KeyTranslation {
    std::uint16_t makeCode = 0;
    std::uint16_t prefixFlags = 0; // RI_KEY_E0 or RI_KEY_E1
    std::uint8_t virtualKey = 0;
};

// numLockOn decides between the digit and the navigation keys of the keypad.
std::optional<KeyTranslation> translateLinuxKey(int linuxKeyCode, bool numLockOn = true);

// The key that sends a virtual key, as mapping a virtual key to its scan code does under the
// active layout: the make code with its prefix (0xE0 / 0xE1) in the high byte, 0 when no key
// sends it. Key records name keys by their US-layout virtual key whatever the layout, so the
// answer is the same under every layout. Left and right modifier codes give their own key.
std::uint16_t scanCodeForVirtualKey(unsigned virtualKey);

// A Linux key code for a Qt key, for key events that carry no native scan code
// (synthesised events, platforms without X keycodes); 0 when there is none.
int linuxKeyFromQtKey(int qtKey, bool keypad);

// The record of one press or release; the message is WM_SYSKEYDOWN / WM_SYSKEYUP when
// Alt is held without Ctrl, for Alt itself and for F10, as on Windows.
RAWKEYBOARD makeKeyRecord(const KeyTranslation& key, bool down, bool altHeld, bool controlHeld);
