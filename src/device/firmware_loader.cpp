/*
 * Empties the loaded file and hands out the one process-wide loader.
 */
#include "device/firmware_loader.h"

void FirmwareLoader::Unload() {
    APROMBuff = {};
    APROMData = {};
}

FirmwareLoader& firmwareLoader() {
    static FirmwareLoader loader;
    return loader;
}
