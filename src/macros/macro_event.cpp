/*
 * Turns a macro event into its 16-byte file image and back, with type, p1, p2 and p3 as 32-bit
 * words at offsets 0, 4, 8 and 12; the casts keep every bit, so decode(encode(e)) equals e.
 */
#include "macros/macro_event.h"

#include "platform/byte_order.h"

std::array<BYTE, MACRO_EVENT_SIZE> MacroEvent::encode() const {
    std::array<BYTE, MACRO_EVENT_SIZE> image{};
    platform::putU32(image, 0, static_cast<std::uint32_t>(type));
    platform::putU32(image, 4, static_cast<std::uint32_t>(p1));
    platform::putU32(image, 8, static_cast<std::uint32_t>(p2));
    platform::putU32(image, 12, static_cast<std::uint32_t>(p3));
    return image;
}

// Reads offsets 0 to 15 only; the file decoder passes exactly 16 bytes.
MacroEvent MacroEvent::decode(std::span<const BYTE> image) {
    MacroEvent event;
    event.type = static_cast<std::int32_t>(platform::getU32(image, 0));
    event.p1 = static_cast<std::int32_t>(platform::getU32(image, 4));
    event.p2 = static_cast<std::int32_t>(platform::getU32(image, 8));
    event.p3 = static_cast<std::int32_t>(platform::getU32(image, 12));
    return event;
}
