#pragma once

#include <cstdint>

// The HID usage (keyboard page) of the key that a raw keyboard record stands for, from its
// set-1 make code and its E0 / E1 prefix flags (RI_KEY_E0, RI_KEY_E1); 0 when the code is no
// key of a full-size PC keyboard. The prefix tells the right Ctrl and Alt, the keypad Enter
// and '/' and the navigation keys from their twins; Pause is the E1 key.
int ScanCodeHidUsage(std::uint16_t makeCode, std::uint16_t rawFlags);
