// The virtual bus's socket names: a name that parses is written back the same, and ids and a
// serial number written as a name parse back to the same.
#include "fuzz_input.h"
#include "platform/virtual_hid_bus.h"

#include <algorithm>
#include <string>

namespace {

// True when each of the digits characters from offset is 0-9 or a-f. Capital hex letters fail. The
// caller must make sure the range lies inside text.
bool lowerHex(const std::string& text, std::size_t offset, std::size_t digits) {
    for (std::size_t i = offset; i < offset + digits; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Only ASCII letters and digits may appear in a serial.
bool serialCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// VVVV_PPPP_II_UUUU_SSSS, then ".sock", or "_", 1 to 32 letters and digits and ".sock".
bool wellFormed(const std::string& name) {
    // 27 is the 22 characters of the five fields and separators plus the 5 of ".sock". The size
    // test also keeps every fixed index below in range.
    if (name.size() < 27 || name.compare(name.size() - 5, 5, ".sock") != 0)
        return false;
    // The field layout is 4 hex digits, then '_' at 4, 4 digits at 5-8, '_' at 9, 2 digits at
    // 10-11, '_' at 12, 4 digits at 13-16, '_' at 17 and 4 digits at 18-21.
    if (!(name[4] == '_' && name[9] == '_' && name[12] == '_' && name[17] == '_' && lowerHex(name, 0, 4) &&
          lowerHex(name, 5, 4) && lowerHex(name, 10, 2) && lowerHex(name, 13, 4) && lowerHex(name, 18, 4)))
        return false;
    if (name.size() == 27)
        return true;
    // 28 is the 22 field characters, the '_' at 22 and ".sock". For example, size 30 leaves a
    // 2-character serial at 23-24. Size 28 gives 0, which is refused.
    const std::size_t serialSize = name.size() - 28;
    return name[22] == '_' && serialSize >= 1 && serialSize <= 32 &&
           std::all_of(name.begin() + 23, name.end() - 5, serialCharacter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const auto parsed = platform::parseVirtualHidSocketName(name);
    // The parser must accept exactly the names this reference accepts.
    FUZZ_CHECK(parsed.has_value() == wellFormed(name));
    if (parsed) {
        // Written back byte for byte, so an accepted name is already in the writer's only
        // spelling: lowercase hex, fixed widths.
        FUZZ_CHECK(platform::virtualHidSocketName(*parsed) == name);
        FUZZ_CHECK(parsed->path.empty());
    }

    // The same bytes are read again from the start, this time as fields to write out as a name.
    FuzzInput input({data, size});
    platform::HidInterfaceInfo info;
    info.vendorId = input.u16();
    info.productId = input.u16();
    info.interfaceNumber = input.byte();
    info.usagePage = input.u16();
    info.usage = input.u16();
    // Gives 0 to 39 bytes, so serials longer than the 32 a name can hold are tried too.
    const std::size_t serialSize = input.byte() % 40;
    for (std::size_t i = 0; i < serialSize; ++i)
        info.serialNumber.push_back(static_cast<char>(input.byte()));
    const bool serialShown = platform::isVirtualHidSerialNumber(info.serialNumber);
    const auto again = platform::parseVirtualHidSocketName(platform::virtualHidSocketName(info));
    // Every id field must survive writing and parsing. A serial the predicate refuses is not
    // carried in the name and comes back empty.
    FUZZ_CHECK(again && again->vendorId == info.vendorId && again->productId == info.productId &&
               again->interfaceNumber == info.interfaceNumber && again->usagePage == info.usagePage &&
               again->usage == info.usage &&
               again->serialNumber == (serialShown ? info.serialNumber : std::string()));
    return 0;
}
