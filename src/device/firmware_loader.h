#pragma once

#include "device/hid_protocol.h"

#include <array>
#include <mutex>
#include <vector>

// The firmware file loaded in the program, with the boot-loader image and the id records
// that go with it. There is one for the whole process: one update runs at a time.
struct FirmwareLoader {
    std::vector<BYTE> APROMBuff;  // the whole file as read, header included
    std::vector<BYTE> APROMData;  // the unscrambled body, from DecFirmware until it is written
    std::vector<BYTE> LdromImage; // the boot-loader image chosen for the device
    UINT LdromImageId = 0;
    std::array<BYTE, LDROM_8K_SIZE> LdromReadBack{};

    DWORD APRomSize() const { return static_cast<DWORD>(APROMBuff.size()); }
    DWORD APROMDataSize() const { return static_cast<DWORD>(APROMData.size()); }
    // No file loaded: nothing can be written until the next load.
    void Unload();
};

FirmwareLoader& firmwareLoader();
