#pragma once

#include "platform/raw_input.h"

#include <cstdint>

// What the windows that take raw input implement. The hub finds the windows that exist
// at each event and hands the records on in a fixed order (see app/raw_input_router.h).
namespace rawinput {

// The Zephyk and Marrowin pages: a key as (virtual key, down flag, make code).
class KeyBytesTarget {
public:
    virtual ~KeyBytesTarget() = default;
    virtual void OnRawKey(std::uint8_t virtualKey, std::uint8_t down, std::uint8_t makeCode) = 0;
};

// The NumPad page and the floating key-combination window: the whole record.
class KeyRecordTarget {
public:
    virtual ~KeyRecordTarget() = default;
    virtual void OnRawKeyboard(const RAWKEYBOARD& record) = 0;
};

// The BLE NumPad page: a press or a release of (virtual key, make code).
class KeyDownUpTarget {
public:
    virtual ~KeyDownUpTarget() = default;
    virtual void KeyDown(std::uint32_t virtualKey, std::uint32_t makeCode) = 0;
    virtual void KeyUp(std::uint32_t virtualKey, std::uint32_t makeCode) = 0;
};

// The open key picker.
class KeyPickerTarget {
public:
    virtual ~KeyPickerTarget() = default;
    virtual void KeyDown(const RAWKEYBOARD& record) = 0;
};

struct MouseButtonFlags {
    bool left = false;
    bool middle = false;
    bool right = false;
};

// The NumPad, BLE NumPad and Marrowin pages show which mouse buttons are held.
class MouseButtonTarget {
public:
    virtual ~MouseButtonTarget() = default;
    virtual MouseButtonFlags& RawMouseButtons() = 0;
    virtual void UpdatePressedKeysText() = 0;
};

// The macro subsystem's routing, while a macro manager exists.
class MacroRouteTarget {
public:
    virtual ~MacroRouteTarget() = default;
    virtual void RouteRawKeyboard(const RAWKEYBOARD& record) = 0;
    virtual void RouteRawMouse(const RAWMOUSE& record) = 0;
};

// The windows that exist at the moment of one event; null where there is none.
struct Targets {
    KeyBytesTarget* zephyk = nullptr;
    KeyRecordTarget* numPad = nullptr;
    KeyDownUpTarget* bleNumPad = nullptr;
    KeyRecordTarget* buttonKeyboard = nullptr;
    KeyBytesTarget* marrowin = nullptr;
    MouseButtonTarget* numPadButtons = nullptr;
    MouseButtonTarget* bleNumPadButtons = nullptr;
    MouseButtonTarget* marrowinButtons = nullptr;
    KeyPickerTarget* keyPicker = nullptr;
    MacroRouteTarget* macros = nullptr;
};

// The open key picker (g_pKeyboard) and the macro manager's routing (g_pMacroDlg)
// register here for as long as they exist; null when there is none. User-interface
// thread only.
KeyPickerTarget* openKeyPicker();
void setOpenKeyPicker(KeyPickerTarget* picker);
MacroRouteTarget* macroRouting();
void setMacroRouting(MacroRouteTarget* routing);

} // namespace rawinput
