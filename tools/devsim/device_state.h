#pragma once

#include "devsim/faults.h"
#include "devsim/flash_store.h"
#include "devsim/product.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace devsim {

inline constexpr std::size_t kFlashRegionCount = 4; // LDROM, APROM, data flash, split layout
inline constexpr std::size_t kInfoBlockSize = 64;
inline constexpr std::uint8_t kDefaultLayoutCode = 104;
inline constexpr std::uint32_t kDefaultFirmwareVersion = 0x010000;

// Everything a simulated device remembers. Saved and loaded as a whole, except the
// counters of the faults and an erase waiting for its first write, which belong to one run.
struct DeviceState {
    UsbIds applicationIds;
    Mode mode = Mode::Application;
    Mode bootLoader = Mode::BootLoader;
    std::uint32_t firmwareVersion = kDefaultFirmwareVersion;
    std::optional<std::uint32_t> versionAfterFlash;
    bool applicationWritten = false; // an APROM piece was stored since the last restart

    std::array<FlashStore, kFlashRegionCount> flash; // index region - 1
    std::array<std::uint8_t, 6> leds{};
    std::uint8_t battery = 100;
    std::uint8_t layer = 0;
    std::uint8_t ledMode = 0;
    std::map<std::uint8_t, std::uint32_t> registers;
    std::array<std::uint8_t, kInfoBlockSize> info{};
    std::uint32_t finishCount = 0; // 0x07 and 0xDF received

    Faults faults;
    std::uint32_t writePiecesSeen = 0;
    std::uint32_t reportsSeen = 0;
    std::uint32_t repliesTruncated = 0;
    // The length of a split-layout erase that names no layer: it clears the layer that the
    // next write goes to.
    std::optional<std::uint32_t> layoutEraseLength;

    // nullptr for a region number the devices do not have.
    FlashStore* region(std::uint8_t number);
    const FlashStore* region(std::uint8_t number) const;

    UsbIds currentIds() const;
};

// A fresh device: defaults, and the data flash a new device of this product holds (see
// writeIdRecords; a mouse's profile table, see profile_table.h). Every other block is
// erased, the NumPad's layer 2 at 0x1F000 included.
DeviceState makeDeviceState(UsbIds applicationIds, Mode bootLoader,
                            std::optional<Product> product = std::nullopt);

// The id records that the boot loaders read, carrying these ids: the id block at 0x1F000
// with its second copy at 2044, the id pair at 0x7FFC, the Nano100 and alternative id
// blocks. On the NumPad and the mice the id block's head is a block of the application's
// own (layer 2, the profile table) and keeps its bytes: the copy at 2044 names the owner.
void writeIdRecords(FlashStore& dataFlash, UsbIds ids, std::optional<Product> product = std::nullopt);

} // namespace devsim
