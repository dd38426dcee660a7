#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace devsim {

enum class Product { Split, NumPad, BleNumPad, Marrowin, Zephyk, Jostrel, Harvex, HarvexPro, Harvex3389 };

// Application mode, or one of the three boot loaders a device can restart into.
enum class Mode {
    Application,
    BootLoader,     // 0x060B:0x2320
    NanoBootLoader, // 0x060B:0xE000
    AltBootLoader,  // 0x0483:0x2320
};

// One HID top-level collection: one socket on the bus. Only collections that answer
// reply to reports; the others accept connections and stay silent.
struct InterfaceLayout {
    int interfaceNumber = 0;
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    bool answers = false;
};

struct UsbIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    friend bool operator==(const UsbIds&, const UsbIds&) = default;
};

// "split", "numpad", "blenumpad", "marrowin", "zephyk", "jostrel", "harvex", "harvexpro",
// "harvex3389".
std::optional<Product> productFromName(std::string_view name);
std::string_view productName(Product product);
const std::vector<Product>& allProducts();

UsbIds applicationIds(Product product);
bool isMouse(Product product);
// Where a mouse shows its vendor collection. VendorOnMi01: MI_00 mouse, MI_01 vendor, MI_02
// consumer and system control. VendorOnMi02: MI_00 mouse, MI_01 keyboard, MI_02 consumer
// control and vendor.
enum class MouseLayout { VendorOnMi01, VendorOnMi02 };

// "vendor-on-mi01", "vendor-on-mi02".
std::optional<MouseLayout> mouseLayoutFromName(std::string_view name);

// Keyboards and keypads: keyboard and vendor collections; mice as the layout says (other
// products have one layout only).
std::vector<InterfaceLayout> applicationInterfaces(Product product,
                                                   MouseLayout layout = MouseLayout::VendorOnMi01);
// The boot loader a reset leads to: the Nano100 one for the full-size keyboards and the BLE
// NumPad, the 0x060B:0x2320 one for the others.
Mode defaultBootLoader(Product product);

bool isBootLoader(Mode mode);
// Ids of a boot loader; nullopt for Application (whose ids are the device's own).
std::optional<UsbIds> bootLoaderIds(Mode mode);
// A boot loader shows one vendor collection on interface 0.
std::vector<InterfaceLayout> bootLoaderInterfaces();
// A consumer-control collection on the interface; it does not answer.
InterfaceLayout consumerControlCollection(int interfaceNumber);

// "application", "bootloader", "nanobootloader", "altbootloader".
std::string_view modeName(Mode mode);
std::optional<Mode> modeFromName(std::string_view name);

} // namespace devsim
