#pragma once

// A device's macro store as the firmware keeps it, for devices that start with macros.

#include "device/device_macro.h"
#include "device/kram_table.h"
#include "devsim/device.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace firmwaretest {

// Empty device macros with these names (at most 20 bytes each) into the device's store.
inline void storeDeviceMacros(devsim::Device& device, std::initializer_list<const char*> names) {
    std::vector<DeviceMacro> macros;
    for (const char* name : names) {
        DeviceMacro& macro = macros.emplace_back();
        macro.itemCount = DEVICE_MACRO_NO_STEPS;
        std::copy_n(name, std::min(std::strlen(name), macro.name.size()), macro.name.begin());
    }
    std::vector<BYTE> store(KRAM_MAGIC_SIZE);
    platform::putU32(store, 0, KRAM_MAGIC);
    const std::vector<BYTE> image = buildKramImage(macros);
    store.insert(store.end(), image.begin(), image.end());
    device.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, store);
}

} // namespace firmwaretest
