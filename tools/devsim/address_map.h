#pragma once

#include "devsim/product.h"

#include <cstdint>

namespace devsim {

enum class FlashAccess { Read, Write, Erase };

// Whether a device in this mode lets the program touch length bytes at address of a
// region: the boot loader's own flash only from the application, the application image
// only through a boot loader, data flash and the split layout in both; and only inside
// the ranges the devices have (LDROM parts at 0x100000 and 0x10000000, APROM up to
// 0x1F000, data flash up to 0x20000 plus the alternative id block, split layout up to
// 0x8000).
bool flashAccessAllowed(Mode mode, std::uint8_t region, std::uint32_t address, std::uint32_t length,
                        FlashAccess access);

// The 4 KB boot-loader part is erased with address 0; its bytes live at 0x100000.
std::uint32_t eraseAddressInFlash(std::uint8_t region, std::uint32_t address);

} // namespace devsim
