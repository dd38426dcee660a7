#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace devsim {

inline constexpr std::size_t kReportSize = 65; // report id and 64-byte payload

// A write piece that reached flash bytes written since their last erase: the device kept
// old & new in each of them, as flash does, and confirmed the piece as usual.
struct UnerasedWrite {
    std::uint8_t region = 0;
    std::uint32_t address = 0; // where the piece was written
    std::uint32_t length = 0;  // of the piece
    std::uint32_t firstUnerased = 0;
    std::uint32_t unerasedCount = 0; // bytes of the piece that were not erased
    friend bool operator==(const UnerasedWrite&, const UnerasedWrite&) = default;
};

// One report on the bus, in either direction, or a note of the device.
struct TranscriptEntry {
    std::string socketName; // the interface's socket, e.g. "1c6c_e002_01_ff00_0000.sock"
    bool toDevice = false;
    std::array<std::uint8_t, kReportSize> report{};
    std::size_t size = 0; // bytes of report that went over the socket
    std::chrono::steady_clock::time_point time;
    // Set on a note instead of a report (toDevice false, size 0). A note follows the reply
    // to the report that caused it, or that report itself when it got none.
    std::optional<UnerasedWrite> unerasedWrite;

    bool isNote() const { return unerasedWrite.has_value(); }
};

// "12.345678 1c6c_e002_01_ff00_0000.sock > 00f0...": seconds since start, the socket,
// ">" towards the device or "<" from it, and the bytes in hexadecimal. A note reads
// "12.345678 1c6c_c001_01_ff00_0000.sock ! write over unerased flash: region 3 at 0x1f000,
// 56 bytes, 4 not erased from 0x1f000".
std::string formatTranscriptLine(const TranscriptEntry& entry, std::chrono::steady_clock::time_point start);

} // namespace devsim
