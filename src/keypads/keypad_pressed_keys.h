#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <span>
#include <vector>

#include <QString>

// What a keypad page shows of the keys and mouse buttons the user holds down: the keys as
// HID usages, at most six, in the order they were pressed.

inline constexpr std::size_t KEYPAD_PRESSED_KEYS_MAX = 6;

// The BLE NumPad page's usage of a virtual key; make code 0x2A tells left Shift from right.
// 0 for a key it does not know (kept like any usage; it names nothing).
BYTE bleNumPadUsageOfVirtualKey(UINT virtualKey, UINT makeCode);

class KeypadPressedKeys {
public:
    // False when six keys are held already or the usage is held.
    bool Press(int usage);
    // Every entry of the usage goes.
    void Release(int usage);
    std::span<const int> Usages() const { return m_usages; }

private:
    std::vector<int> m_usages;
};

struct KeypadHeldButtons {
    bool left = false;
    bool middle = false;
    bool right = false;
};

// The keys' short names joined by " + ", then " +  M-L", " +  M-M", " +  M-R" for the held
// mouse buttons; without keys the buttons alone ("M-L", "M-L +  M-M"). keyName gives a
// usage's short name.
QString pressedKeysText(std::span<const int> usages, KeypadHeldButtons buttons,
                        QString (*keyName)(std::uint32_t usage));
