#include "keyboards/keymap_load.h"

#include "device/device_macro.h"

KeyMapLoad LoadKeyMap(DeviceId target, CDeviceUpdate& device, const BlockOptions& options) {
    KeyMapLoad result;
    result.read = ReadBlock(target, REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, result.image, options);
    if (!result.read)
        return result;
    // A store without a table leaves the list empty.
    theDeviceMacros.clear();
    device.SetTarget(target);
    result.macros = device.ReadKramTable(KEYBOARD_KRAM_READ_LIMIT, options);
    return result;
}
