/*
 * Turns one TranscriptEntry into a single text line: seconds since start with six decimals, the
 * socket name, then either the note of an unerased write or the direction mark and the report
 * bytes in lowercase hexadecimal.
 */
#include "devsim/transcript.h"

#include <algorithm>
#include <cstdio>

namespace devsim {

std::string formatTranscriptLine(const TranscriptEntry& entry, std::chrono::steady_clock::time_point start) {
    // An entry from before start gives negative seconds.
    const double seconds = std::chrono::duration<double>(entry.time - start).count();
    char head[64];
    std::snprintf(head, sizeof head, "%.6f ", seconds);
    std::string line = head;
    line += entry.socketName;
    if (entry.unerasedWrite) {
        const UnerasedWrite& write = *entry.unerasedWrite;
        char note[160];
        std::snprintf(note, sizeof note,
                      " ! write over unerased flash: region %u at 0x%x, %u bytes, %u not erased from 0x%x",
                      static_cast<unsigned>(write.region), static_cast<unsigned>(write.address),
                      static_cast<unsigned>(write.length), static_cast<unsigned>(write.unerasedCount),
                      static_cast<unsigned>(write.firstUnerased));
        // A note returns early, with no direction mark and no bytes.
        return line + note;
    }
    line += entry.toDevice ? " > " : " < ";
    static constexpr char kDigits[] = "0123456789abcdef";
    // Clamped to the array length, so a size above kReportSize never reads past report.
    const std::size_t size = std::min(entry.size, entry.report.size());
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first, two digits per byte.
        line += kDigits[entry.report[i] >> 4];
        line += kDigits[entry.report[i] & 0x0F];
    }
    return line;
}

} // namespace devsim
