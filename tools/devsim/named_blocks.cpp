/*
 * Lists the flash blocks a product keeps as whole named files: the four id records, then the
 * product's keymap, layers or profile table and its macro store. Each block is a region, an
 * address and a length taken from the protocol header. The macro store always starts at
 * KRAM_TABLE_ADDR, and its length is chosen so it ends where the product's next block begins. The
 * static_asserts tie those lengths to the header's addresses at compile time. The split keyboard
 * gets three layers and no macro store.
 */
#include "devsim/named_blocks.h"

#include "device/hid_protocol.h"

namespace devsim {
namespace {

// Macro store capacities, counted from KRAM_TABLE_ADDR.
constexpr std::uint32_t kKeypadMacroCapacity = 0xE800;
// For example, a keyboard's store covers KRAM_TABLE_ADDR up to KRAM_TABLE_ADDR + 0xEA00, which the
// assert below equates with NANO_ID_BLOCK_ADDR.
constexpr std::uint32_t kKeyboardMacroCapacity = 0xEA00;
constexpr std::uint32_t kLargestMacroCapacity = 0xF000;
// Moving any of these addresses in the header fails the build here rather than silently changing
// where a store ends.
static_assert(KRAM_TABLE_ADDR + kKeypadMacroCapacity == NUMPAD_LAYER1_ADDR);
static_assert(KRAM_TABLE_ADDR + kKeyboardMacroCapacity == NANO_ID_BLOCK_ADDR);
static_assert(KRAM_TABLE_ADDR + kLargestMacroCapacity == PROFILE_TABLE_ADDR);

NamedBlock macros(std::uint32_t capacity) {
    return {"macros.bin", REGION_DATAFLASH, KRAM_TABLE_ADDR, capacity};
}

// The index is 0 to 2 for layers 1 to 3, and splitLayerAddress maps it into the split-layout
// region.
NamedBlock splitLayer(std::string_view name, int index) {
    return {name, REGION_SPLIT_LAYOUT, splitLayerAddress(index), SPLIT_REPROGRAM_BLOCK_SIZE};
}

} // namespace

std::vector<NamedBlock> namedBlocks(std::optional<Product> product) {
    std::vector<NamedBlock> blocks{
        {"idblock.bin", REGION_DATAFLASH, ID_BLOCK_ADDR, ID_BLOCK_SIZE},
        {"idpair.bin", REGION_DATAFLASH, ID_PAIR_ADDR, ID_PAIR_SIZE},
        {"nanoidblock.bin", REGION_DATAFLASH, NANO_ID_BLOCK_ADDR, NANO_ID_BLOCK_SIZE},
        {"altidblock.bin", REGION_DATAFLASH, ALT_ID_BLOCK_ADDR, ALT_ID_BLOCK_SIZE},
    };
    // Without a product, only the id records common to every device are listed.
    if (!product)
        return blocks;
    switch (*product) {
    case Product::Zephyk:
    case Product::Marrowin:
        blocks.push_back({"keymap.bin", REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, FULL_REPROGRAM_BLOCK_SIZE});
        blocks.push_back(macros(kKeyboardMacroCapacity));
        break;
    case Product::BleNumPad:
        // Same address as the full-size keymap but the keypad's block size; the macro store is
        // sized as for the keyboards.
        blocks.push_back({"keymap.bin", REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, KEYPAD_REPROGRAM_BLOCK_SIZE});
        blocks.push_back(macros(kKeyboardMacroCapacity));
        break;
    case Product::NumPad:
        blocks.push_back({"layer1.bin", REGION_DATAFLASH, NUMPAD_LAYER1_ADDR, KEYPAD_REPROGRAM_BLOCK_SIZE});
        blocks.push_back({"layer2.bin", REGION_DATAFLASH, NUMPAD_LAYER2_ADDR, KEYPAD_REPROGRAM_BLOCK_SIZE});
        // Layer 1 follows the store; what a load reads beyond it is layer 1's.
        blocks.push_back(macros(kKeypadMacroCapacity));
        break;
    case Product::Split:
        // No macros.bin for the split keyboard.
        blocks.push_back(splitLayer("layer1.bin", 0));
        blocks.push_back(splitLayer("layer2.bin", 1));
        blocks.push_back(splitLayer("layer3.bin", 2));
        break;
    case Product::Jostrel:
    case Product::Harvex:
    case Product::HarvexPro:
    case Product::Harvex3389:
        // All four mice share this layout.
        blocks.push_back({"profiles.bin", REGION_DATAFLASH, PROFILE_TABLE_ADDR, PROFILE_TABLE_SIZE});
        blocks.push_back(macros(kLargestMacroCapacity));
        break;
    }
    return blocks;
}

} // namespace devsim
