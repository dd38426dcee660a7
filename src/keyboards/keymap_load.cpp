/*
 * Reads the key map from data flash, notes whether a write of it was cut off, then reads the
 * device macro store.
 */
#include "keyboards/keymap_load.h"

KeyMapLoad LoadKeyMap(DeviceId target, CDeviceUpdate& device, const QString& keptMacroStore,
                      const BlockOptions& options) {
    KeyMapLoad result;
    result.read = ReadBlock(target, REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, result.image, options);
    // On a failed read the macros stay unread.
    if (!result.read)
        return result;
    result.writeCut = BlockWriteWasCut({target, result.read.serialNumber},
                                       blockPlaceOf(FULL_REPROGRAM_SEQUENCE), result.image);
    device.SetTarget(target);
    result.macros = ReadMacroStore(device, KEYBOARD_KRAM_READ_LIMIT, keptMacroStore, options);
    return result;
}
