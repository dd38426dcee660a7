#pragma once

#include "device/device_macro.h"
#include "device/kram_table.h"
#include "macros/device_macro_conversion.h"
#include "macros/macro.h"
#include "platform/macro_name_codec.h"

#include <cstddef>
#include <vector>

#include <QString>

// The device macros of the macro manager (theDeviceMacros, in store order) and the limits
// that keep them within the device's macro store.

// The kinds of device the manager serves; each has its own store size.
inline constexpr int MACRO_DEVICE_MOUSE = 3;
inline constexpr int MACRO_DEVICE_KEYPAD = 4;   // NumPad
inline constexpr int MACRO_DEVICE_KEYBOARD = 5; // Zephyk, Marrowin, BLE NumPad
// The erase block the openers give the store of each kind.
inline constexpr UINT MACRO_ERASE_BLOCK_KEYBOARD = 512;
inline constexpr UINT MACRO_ERASE_BLOCK_KEYPAD = 2048;
inline constexpr UINT MACRO_ERASE_BLOCK_MOUSE = 2048;

// The store's size from 0x10000: 0xE800 for a keypad, 0xEA00 for a keyboard, 0xF000 for a
// mouse and any other kind.
UINT MacroStoreLimit(int deviceKind);

// The manager keeps at most this many device macros (the store format takes 30).
inline constexpr std::size_t DEVICE_MACROS_MAX = 24;

// The name of a record: its 20 bytes up to the first zero byte, in the code page.
QString DeviceMacroName(const DeviceMacro& macro, platform::MacroNameCodePage codePage);
QString DeviceMacroName(const DeviceMacro& macro); // the interface language's code page

// Index of the first record other than skip whose name is name as the 20-byte field keeps
// it (cut at a character boundary, in the code page); -1 when none. An empty name matches
// only a record with an empty name.
int FindDeviceMacroByName(const std::vector<DeviceMacro>& list, int skip, const QString& name,
                          platform::MacroNameCodePage codePage);
int FindDeviceMacroByName(int skip, const QString& name); // theDeviceMacros, interface code page

enum class DeviceMacroAddStatus {
    Added,    // appended
    Replaced, // in place of the record of its name
    TooMany,  // the list holds DEVICE_MACROS_MAX records already (also when it would replace)
    TooLarge, // the store image would not fit the store: the record of its name keeps its old form
};
struct DeviceMacroAdd {
    DeviceMacroAddStatus status = DeviceMacroAddStatus::Added;
    int index = -1;  // the record's place when added or replaced
    QString message; // IDS_MACRO_DEVICE_FULL when refused

    bool ok() const {
        return status == DeviceMacroAddStatus::Added || status == DeviceMacroAddStatus::Replaced;
    }
    explicit operator bool() const { return ok(); }
};

// Puts the converted macro in place of the record of its name, or appends it. Refused, with
// the list unchanged, when it would be record 25 or when the store image (with its magic)
// would not stay below storeLimit.
DeviceMacroAdd AddDeviceMacro(std::vector<DeviceMacro>& list, const DeviceMacro& converted, UINT storeLimit,
                              platform::MacroNameCodePage codePage);
// "=>": converts macro with the settings and adds it to theDeviceMacros for the device kind.
DeviceMacroAdd AddDeviceMacro(const CMacro& macro, int deviceKind);

// Removes record index; false for an index outside the list.
bool RemoveDeviceMacro(std::vector<DeviceMacro>& list, int index);

// The gauge position of the manager: the store image's size, at most the limit.
UINT DeviceMacroStoreUse(const std::vector<DeviceMacro>& list, int deviceKind);
