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
// counters of the faults, which belong to one run.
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

    // nullptr for a region number the devices do not have.
    FlashStore* region(std::uint8_t number);
    const FlashStore* region(std::uint8_t number) const;

    UsbIds currentIds() const;
};

// A fresh device: defaults, and its id records in data flash carrying its application ids
// (id block at 0x1F000 with its second copy, id pair at 0x7FFC, Nano100 and alternative
// id blocks), as the boot loaders find them.
DeviceState makeDeviceState(UsbIds applicationIds, Mode bootLoader);
void writeIdRecords(FlashStore& dataFlash, UsbIds ids);

} // namespace devsim
