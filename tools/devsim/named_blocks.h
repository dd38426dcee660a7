#pragma once

#include "devsim/product.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace devsim {

// A block of flash that the program reads and writes as a whole, and that a state folder
// also shows as a file of its own.
struct NamedBlock {
    std::string_view fileName; // "keymap.bin"
    std::uint8_t region = 0;
    std::uint32_t address = 0;
    std::uint32_t length = 0;
};

// The id records every device has ("idblock.bin", "idpair.bin", "nanoidblock.bin",
// "altidblock.bin"), then the product's own blocks: "keymap.bin" (full-size keyboards, BLE
// NumPad), "layer1.bin" to "layer3.bin" (NumPad, split keyboard), "profiles.bin" (mice) and
// "macros.bin" (the macro store of the keyboards, keypads and mice, up to the block after it).
// Blocks may overlap: the NumPad's layer 2 and a mouse's profile table lie in the id block.
std::vector<NamedBlock> namedBlocks(std::optional<Product> product);

} // namespace devsim
