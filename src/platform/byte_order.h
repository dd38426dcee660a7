/*
 * Reads and writes 16- and 32-bit little-endian integers at a byte offset in a span. For example,
 * putU16 with 0x1234 stores 0x34 and then 0x12. The caller must make sure the span holds offset +
 * 2 or offset + 4 bytes, because the index operator checks nothing.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// Every multi-byte value in packets, device flash and files is little-endian.
inline void putU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void putU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint16_t getU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Both bytes are promoted to int before the shift, so the shift cannot overflow before the
    // result is cast back.
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::uint32_t getU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return value;
}

} // namespace platform
