#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace devsim {

inline constexpr std::size_t kReportSize = 65; // report id and 64-byte payload

// One report on the bus, in either direction.
struct TranscriptEntry {
    std::string socketName; // the interface's socket, e.g. "1c6c_e002_01_ff00_0000.sock"
    bool toDevice = false;
    std::array<std::uint8_t, kReportSize> report{};
    std::size_t size = 0; // bytes of report that went over the socket
    std::chrono::steady_clock::time_point time;
};

// "12.345678 1c6c_e002_01_ff00_0000.sock > 00f0...": seconds since start, the socket,
// ">" towards the device or "<" from it, and the bytes in hexadecimal.
std::string formatTranscriptLine(const TranscriptEntry& entry, std::chrono::steady_clock::time_point start);

} // namespace devsim
