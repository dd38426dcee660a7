/*
 * Looks up flash regions by number, gives the ids a device shows in its current mode, and builds
 * the state of a fresh device. writeIdRecords stores a product and vendor id pair at each place
 * the boot loaders read one. makeDeviceState sets defaults, writes a mouse's profile table, and
 * then writes the id records.
 */
#include "devsim/device_state.h"

#include "device/hid_protocol.h"
#include "devsim/profile_table.h"
#include "platform/byte_order.h"

namespace devsim {
namespace {

constexpr std::uint32_t kIdBlockSecondCopy = 2044;
constexpr std::uint32_t kSmallIdBlockOffset = 508; // Nano100 and alternative blocks

// Stores four bytes, the product id at offset 0 and the vendor id at offset 2. It uses write
// rather than program, so the bytes take exactly these values.
void writeIdPair(FlashStore& flash, std::uint32_t address, UsbIds ids) {
    std::array<std::uint8_t, 4> pair{};
    platform::putU16(pair, 0, ids.productId);
    platform::putU16(pair, 2, ids.vendorId);
    flash.write(address, pair);
}

// True for the NumPad and the mice, whose id block head belongs to the application.
bool idBlockHeadHoldsData(std::optional<Product> product) {
    return product && (*product == Product::NumPad || isMouse(*product));
}

} // namespace

FlashStore* DeviceState::region(std::uint8_t number) {
    // Region numbers start at 1: region 1 is flash[0] and region 4 is flash[3].
    return number >= 1 && number <= kFlashRegionCount ? &flash[number - 1] : nullptr;
}

const FlashStore* DeviceState::region(std::uint8_t number) const {
    return number >= 1 && number <= kFlashRegionCount ? &flash[number - 1] : nullptr;
}

UsbIds DeviceState::currentIds() const {
    // When bootLoaderIds gives ids for the current mode, those are shown; otherwise the
    // application ids are.
    const auto boot = bootLoaderIds(mode);
    return boot ? *boot : applicationIds;
}

void writeIdRecords(FlashStore& dataFlash, UsbIds ids, std::optional<Product> product) {
    // Skipping the head for those products leaves the application's bytes there intact.
    if (!idBlockHeadHoldsData(product))
        writeIdPair(dataFlash, ID_BLOCK_ADDR, ids);
    writeIdPair(dataFlash, ID_BLOCK_ADDR + kIdBlockSecondCopy, ids);
    writeIdPair(dataFlash, ID_PAIR_ADDR, ids);
    writeIdPair(dataFlash, NANO_ID_BLOCK_ADDR + kSmallIdBlockOffset, ids);
    writeIdPair(dataFlash, ALT_ID_BLOCK_ADDR + kSmallIdBlockOffset, ids);
}

DeviceState makeDeviceState(UsbIds applicationIds, Mode bootLoader, std::optional<Product> product) {
    DeviceState state;
    state.applicationIds = applicationIds;
    state.bootLoader = bootLoader;
    state.info[0] = kDefaultLayoutCode;
    state.registers[MOUSEREG_DPI_STAGE] = 0;
    state.registers[MOUSEREG_PROFILE] = 1;
    FlashStore& dataFlash = *state.region(REGION_DATAFLASH);
    // writeIdRecords skips the id block head for mice, so the profile table written here keeps its
    // bytes.
    if (product && isMouse(*product))
        dataFlash.write(PROFILE_TABLE_ADDR, freshProfileTable(applicationIds));
    writeIdRecords(dataFlash, applicationIds, product);
    return state;
}

} // namespace devsim
