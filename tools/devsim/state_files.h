#pragma once

#include "devsim/device_state.h"
#include "devsim/product.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace devsim {

// A device's state on disk is one folder:
//   device.txt             key=value lines: vendor, product (hexadecimal), mode, bootloader
//                          (mode names), version and version_after_flash (0x hexadecimal),
//                          leds (six comma-separated numbers), battery, layer, led_mode,
//                          finish_count, info (128 hexadecimal digits), register_XX=0x...
//                          (one per register, XX its number in hexadecimal); '#' starts a
//                          comment line.
//   region1.bin ... region4.bin
//                          the flash of LDROM, APROM, data flash and split layout in the
//                          format of encodeFlashFile (records of u32 address, u32 length,
//                          bytes; little-endian; an empty file is erased flash).
//   keymap.bin, layer1.bin, profiles.bin, macros.bin, idblock.bin, ...
//                          the product's blocks (named_blocks.h) as plain images, exactly
//                          their length, erased bytes 0xFF: what the program wrote.
// Loading starts from a fresh device with the same ids and boot loader: whatever the folder
// does not name (a key, a region file) keeps the fresh device's value; register lines, when
// there are any, are all the registers. A region file holds the whole region, so a block
// file is loaded only when its region has no file: a test may prepare a device from block
// files alone, over the fresh device's flash, in the order of namedBlocks.

void saveDeviceState(const DeviceState& state, std::optional<Product> product,
                     const std::filesystem::path& folder);
// Throws std::runtime_error with the file and what is wrong in it.
DeviceState loadDeviceState(const DeviceState& fresh, std::optional<Product> product,
                            const std::filesystem::path& folder);

// Writes through a temporary file in the same folder and a rename, so a reader never sees
// half a file. Throws std::runtime_error.
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace devsim
