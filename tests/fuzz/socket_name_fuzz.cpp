// The virtual bus's socket names: a name that parses is written back the same, and ids
// written as a name parse back to the same ids.
#include "fuzz_input.h"
#include "platform/virtual_hid_bus.h"

#include <string>

namespace {

bool lowerHex(const std::string& text, std::size_t offset, std::size_t digits) {
    for (std::size_t i = offset; i < offset + digits; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const auto parsed = platform::parseVirtualHidSocketName(name);
    const bool expected = name.size() == 27 && name.compare(22, 5, ".sock") == 0 && name[4] == '_' &&
                          name[9] == '_' && name[12] == '_' && name[17] == '_' && lowerHex(name, 0, 4) &&
                          lowerHex(name, 5, 4) && lowerHex(name, 10, 2) && lowerHex(name, 13, 4) &&
                          lowerHex(name, 18, 4);
    FUZZ_CHECK(parsed.has_value() == expected);
    if (parsed) {
        FUZZ_CHECK(platform::virtualHidSocketName(*parsed) == name);
        FUZZ_CHECK(parsed->path.empty());
    }

    FuzzInput input({data, size});
    platform::HidInterfaceInfo info;
    info.vendorId = input.u16();
    info.productId = input.u16();
    info.interfaceNumber = input.byte();
    info.usagePage = input.u16();
    info.usage = input.u16();
    const auto again = platform::parseVirtualHidSocketName(platform::virtualHidSocketName(info));
    FUZZ_CHECK(again && again->vendorId == info.vendorId && again->productId == info.productId &&
               again->interfaceNumber == info.interfaceNumber && again->usagePage == info.usagePage &&
               again->usage == info.usage);
    return 0;
}
