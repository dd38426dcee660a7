/*
 * Decides whether a simulated device accepts a flash access. regionAllowed first checks the region
 * against the device's mode. Then the address, moved for erases by eraseAddressInFlash, must lie
 * with its whole length inside one kRanges entry for that region. A region may have several
 * ranges, but an access that spans two of them is refused.
 */
#include "devsim/address_map.h"

#include "device/hid_protocol.h"

#include <array>

namespace devsim {
namespace {

struct Range {
    std::uint8_t region;
    std::uint32_t begin;
    std::uint32_t end; // one past
};

constexpr std::uint32_t kDataFlashEnd = 0x20000;
constexpr std::uint32_t kSplitLayoutEnd = 0x8000;

constexpr std::array kRanges{
    Range{REGION_LDROM, LDROM_4K_BASE, LDROM_4K_BASE + LDROM_4K_SIZE},
    Range{REGION_LDROM, LDROM_8K_BASE, LDROM_8K_BASE + LDROM_8K_SIZE},
    Range{REGION_APROM, 0, APROM_MAX_SIZE},
    Range{REGION_DATAFLASH, 0, kDataFlashEnd},
    Range{REGION_DATAFLASH, ALT_ID_BLOCK_ADDR, ALT_ID_BLOCK_ADDR + ALT_ID_BLOCK_SIZE},
    Range{REGION_SPLIT_LAYOUT, 0, kSplitLayoutEnd},
};

// A region missing from the switch is refused in every mode.
bool regionAllowed(Mode mode, std::uint8_t region) {
    switch (region) {
    case REGION_LDROM:
        return mode == Mode::Application;
    case REGION_APROM:
        return isBootLoader(mode);
    case REGION_DATAFLASH:
    case REGION_SPLIT_LAYOUT:
        return true;
    default:
        return false;
    }
}

} // namespace

std::uint32_t eraseAddressInFlash(std::uint8_t region, std::uint32_t address) {
    return region == REGION_LDROM && address == 0 ? LDROM_4K_BASE : address;
}

bool flashAccessAllowed(Mode mode, std::uint8_t region, std::uint32_t address, std::uint32_t length,
                        FlashAccess access) {
    if (!regionAllowed(mode, region))
        return false;
    if (access == FlashAccess::Erase)
        address = eraseAddressInFlash(region, address);
    // Computed in 64 bits so an address near 2^32 plus a length cannot wrap: 0xFFFFFFF0 + 0x20
    // gives 0x100000010, which lies beyond every range, instead of 0x10.
    const std::uint64_t end = std::uint64_t{address} + length;
    for (const auto& range : kRanges) {
        if (range.region == region && address >= range.begin && end <= range.end)
            return true;
    }
    return false;
}

} // namespace devsim
