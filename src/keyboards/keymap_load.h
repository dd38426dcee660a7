#pragma once

#include "device/block_transfer.h"
#include "device/device_update.h"
#include "device/kram_table.h"
#include "keyboards/full_reprogram_block.h"

#include <vector>

// What a keyboard page reads from its keyboard: the key map, whole or not at all, and then
// the device macros the captions name.
struct KeyMapLoad {
    BlockResult read;
    FullReprogramImage image{};
    // A write of the map that this program began did not end: the map is damaged whatever
    // its bytes say (block_write_record.h).
    bool writeCut = false;
    KramRead macros = KramRead::failed({}); // not read until the key map arrived whole
    // The keyboard's device macros, for theDeviceMacros; empty when its store has none or
    // could not be read.
    std::vector<DeviceMacro> macroList;
};

// The device macro store's capacity on a keyboard, from 0x10000.
inline constexpr UINT KEYBOARD_KRAM_READ_LIMIT = 59904;

// Runs on a worker with the device's command layer; the macros are read only after the
// whole map arrived. Touches no shared list: the caller hands macroList over.
KeyMapLoad LoadKeyMap(DeviceId target, CDeviceUpdate& device, const BlockOptions& options = {});
