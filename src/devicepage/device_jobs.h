#pragma once

#include "device/block_transfer.h"
#include "device/device_macro.h"
#include "device/device_update.h"
#include "device/firmware_step.h"
#include "device/id_block.h"
#include "device/kept_macro_store.h"
#include "device/kram_table.h"

#include <functional>
#include <vector>

// The device work that every key-map page does alike. Each runs on a worker that holds the
// device's lock and touches nothing shared: its caller hands the result to the
// user-interface thread.

// The firmware version of the application-mode device target, through the device layer's one
// read; 0 when it did not answer.
DWORD ReadFirmwareVersion(CDeviceUpdate& device, DeviceId target,
                          const std::function<bool()>& cancelled = {});

// How a page learns whose firmware the boot loader waiting on its ids holds: the id block
// at source names the owner; with idPairToo a block that does not is asked for its id pair
// as well.
struct BootLoaderOwnerCheck {
    IdBlockSource source = ID_BLOCK_SOURCE;
    bool idPairToo = false;
};
BootLoaderOwnerAnswer AskBootLoaderOwner(CDeviceUpdate& device, const BootLoaderOwnerCheck& check,
                                         DeviceId owner, const BlockOptions& options = {});

// The device macros of target, read from its store (at most limit bytes) for
// theDeviceMacros: the list is what the store holds, empty when it holds none, is damaged or
// could not be read. A whole store is kept at keptPath (kept_macro_store.h).
MacroStoreRead ReadDeviceMacroList(CDeviceUpdate& device, DeviceId target, UINT limit,
                                   const QString& keptPath, const BlockOptions& options = {});
