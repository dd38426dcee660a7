/*
 * Holds the facts the simulator needs about each product and mode. kProducts maps every Product to
 * its command-line name and application product id, and kModeNames does the same for modes;
 * lookups are linear scans of these small arrays. applicationInterfaces and bootLoaderInterfaces
 * say which HID collections a device shows in each mode. In each list the vendor-page collection
 * is the only one marked as answering. bootLoaderIds gives the USB ids a device takes after
 * restarting into a boot loader.
 */
#include "devsim/product.h"

#include "device/hid_protocol.h"

#include <array>
#include <utility>

namespace devsim {
namespace {

struct ProductEntry {
    Product product;
    std::string_view name;
    WORD productId;
};

// The order here sets the order of allProducts; the names are the ones productFromName accepts.
constexpr std::array kProducts{
    ProductEntry{Product::Split, "split", PID_DORLANITE},
    ProductEntry{Product::NumPad, "numpad", PID_NUMPAD},
    ProductEntry{Product::BleNumPad, "blenumpad", PID_BLE_NUMPAD},
    ProductEntry{Product::Marrowin, "marrowin", PID_MARROWIN},
    ProductEntry{Product::Zephyk, "zephyk", PID_ZEPHYK},
    ProductEntry{Product::Jostrel, "jostrel", PID_JOSTREL},
    ProductEntry{Product::Harvex, "harvex", PID_HARVEX},
    ProductEntry{Product::HarvexPro, "harvexpro", PID_HARVEXPRO},
    ProductEntry{Product::Harvex3389, "harvex3389", PID_HARVEX3389},
};

// A value missing from the table falls back to the first entry.
const ProductEntry& entryOf(Product product) {
    for (const auto& entry : kProducts) {
        if (entry.product == product)
            return entry;
    }
    return kProducts.front(); // unreachable: every enumerator has an entry
}

constexpr std::array<std::pair<Mode, std::string_view>, 4> kModeNames{{
    {Mode::Application, "application"},
    {Mode::BootLoader, "bootloader"},
    {Mode::NanoBootLoader, "nanobootloader"},
    {Mode::AltBootLoader, "altbootloader"},
}};

// Start of the vendor-defined usage page range in HID; the collections that answer use it.
constexpr std::uint16_t kVendorUsagePage = 0xFF00;

} // namespace

std::optional<Product> productFromName(std::string_view name) {
    for (const auto& entry : kProducts) {
        if (entry.name == name)
            return entry.product;
    }
    return std::nullopt;
}

std::string_view productName(Product product) {
    return entryOf(product).name;
}

const std::vector<Product>& allProducts() {
    // Built once on first call; a function-local static is initialized once even with several
    // threads.
    static const std::vector<Product> products = [] {
        std::vector<Product> list;
        for (const auto& entry : kProducts)
            list.push_back(entry.product);
        return list;
    }();
    return products;
}

UsbIds applicationIds(Product product) {
    // Every product shares HID_VID; only the product id differs.
    return {HID_VID, entryOf(product).productId};
}

bool isMouse(Product product) {
    return product == Product::Jostrel || product == Product::Harvex || product == Product::HarvexPro ||
           product == Product::Harvex3389;
}

std::optional<MouseLayout> mouseLayoutFromName(std::string_view name) {
    if (name == "vendor-on-mi01")
        return MouseLayout::VendorOnMi01;
    if (name == "vendor-on-mi02")
        return MouseLayout::VendorOnMi02;
    return std::nullopt;
}

// Usage page 1 usages 2, 6 and 0x80 are the standard HID mouse, keyboard and system control. The
// layout argument matters only for mice. In the vendor-on-mi02 layout, interface 2 carries two
// collections: consumer control, then the vendor one.
std::vector<InterfaceLayout> applicationInterfaces(Product product, MouseLayout layout) {
    constexpr InterfaceLayout kMouse{0, 0x0001, 0x0002, false};
    if (isMouse(product) && layout == MouseLayout::VendorOnMi02) {
        return {
            kMouse,
            {1, 0x0001, 0x0006, false}, // keyboard
            consumerControlCollection(2),
            {2, kVendorUsagePage, 0x0000, true},
        };
    }
    if (isMouse(product)) {
        return {
            kMouse,
            {1, kVendorUsagePage, 0x0000, true},
            consumerControlCollection(2),
            {2, 0x0001, 0x0080, false}, // system control
        };
    }
    // Keyboards and keypads: keyboard on interface 0, vendor on interface 1.
    return {
        {0, 0x0001, 0x0006, false}, // keyboard
        {1, kVendorUsagePage, 0x0000, true},
    };
}

Mode defaultBootLoader(Product product) {
    switch (product) {
    case Product::Marrowin:
    case Product::BleNumPad:
    case Product::Zephyk:
        return Mode::NanoBootLoader;
    default:
        return Mode::BootLoader;
    }
}

// Every mode but Application is a boot loader.
bool isBootLoader(Mode mode) {
    return mode != Mode::Application;
}

std::optional<UsbIds> bootLoaderIds(Mode mode) {
    switch (mode) {
    case Mode::BootLoader:
        return UsbIds{BOOT_VID, BOOT_PID};
    case Mode::NanoBootLoader:
        return UsbIds{BOOT_VID, BOOT_PID_NANO};
    case Mode::AltBootLoader:
        return UsbIds{BOOT_VID_ALT, BOOT_PID};
    case Mode::Application:
        break;
    }
    // Application has no boot loader ids; the device's own come from applicationIds.
    return std::nullopt;
}

std::vector<InterfaceLayout> bootLoaderInterfaces() {
    // The vendor collection answers, so in boot loader mode the device still takes reports.
    return {{0, kVendorUsagePage, 0x0000, true}};
}

InterfaceLayout consumerControlCollection(int interfaceNumber) {
    return {interfaceNumber, 0x000C, 0x0001, false};
}

std::string_view modeName(Mode mode) {
    for (const auto& [value, name] : kModeNames) {
        if (value == mode)
            return name;
    }
    // Unreachable for the four listed modes.
    return "application";
}

// Exact, case-sensitive match on the names modeName returns.
std::optional<Mode> modeFromName(std::string_view name) {
    for (const auto& [value, text] : kModeNames) {
        if (text == name)
            return value;
    }
    return std::nullopt;
}

} // namespace devsim
