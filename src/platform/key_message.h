#pragma once

#include "platform/key_translation.h"

#include <cstdint>
#include <optional>

class QKeyEvent;

// A key message as a dialog that takes keys from its message loop reads it: the message
// (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP), the virtual key (wParam) and the key
// data (lParam).
struct KeyMessage {
    std::uint32_t message = 0;
    std::uint32_t virtualKey = 0;
    std::uint32_t keyData = 0;
};

// Fields of the key data.
inline constexpr std::uint32_t KEYDATA_REPEAT_MASK = 0xFFFF;
inline constexpr int KEYDATA_SCAN_SHIFT = 16;
inline constexpr std::uint32_t KEYDATA_EXTENDED = 1u << 24;
inline constexpr std::uint32_t KEYDATA_ALT_DOWN = 1u << 29;
inline constexpr std::uint32_t KEYDATA_WAS_DOWN = 1u << 30; // auto-repeat, and every release
inline constexpr std::uint32_t KEYDATA_RELEASED = 1u << 31;

// The message for a translated key. repeatCount (1 or more) counts key-downs that arrived
// together; a release always counts 1. Pause carries the make code 0x45 and Num Lock the
// extended bit, as the keyboard driver reports them to windows.
KeyMessage makeKeyMessage(const KeyTranslation& key, bool down, bool autoRepeat, int repeatCount,
                          bool altHeld, bool controlHeld);

// The key a Qt key event stands for: by its X key code where the platform gives one, else
// by its Qt key; none for a key the translation lacks.
std::optional<KeyTranslation> translateKeyEvent(const QKeyEvent& event);

// The message for a Qt key event; none for a key without translation and for the release
// half of an auto-repeat, which a window never receives.
std::optional<KeyMessage> keyMessageFromEvent(const QKeyEvent& event);
