#pragma once

#include "device/block_transfer.h"
#include "device/device_update.h"
#include "device/kept_macro_store.h"
#include "device/kram_table.h"
#include "keyboards/full_reprogram_block.h"

#include <vector>

// What a keyboard page reads from its keyboard: the key map, whole or not at all, and then
// the device macros the captions name.
struct KeyMapLoad {
    BlockResult read;
    FullReprogramImage image{};
    // A write of the map that this program began on this unit did not end: the map is
    // damaged whatever its bytes say (block_write_record.h).
    bool writeCut = false;
    // The keyboard's device macros, for theDeviceMacros: not read until the key map arrived
    // whole.
    MacroStoreRead macros;
};

// The device macro store's capacity on a keyboard, from 0x10000.
inline constexpr UINT KEYBOARD_KRAM_READ_LIMIT = 59904;

// Runs on a worker with the device's command layer; the macros are read only after the
// whole map arrived (a whole store is kept at keptMacroStore). Touches no shared list: the
// caller hands the macros over.
KeyMapLoad LoadKeyMap(DeviceId target, CDeviceUpdate& device, const QString& keptMacroStore = {},
                      const BlockOptions& options = {});
