#include "devsim/profile_table.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <cstddef>

namespace devsim {
namespace {

// The settings record is 59 little-endian words.
static_assert(kMouseSettingsSize % 4 == 0);

constexpr std::uint32_t kGreen = 0x00FF00;

// Word index of each run of defaults; the button map (words 32 to 49) and the words left
// out stay 0.
struct DefaultRun {
    std::size_t word;
    std::vector<std::uint32_t> values;
};

const std::vector<DefaultRun>& defaultRuns() {
    static const std::vector<DefaultRun> runs{
        {0, {2, 2, kGreen}},                 // polling, spark mode and colour
        {3, {2, kGreen, 2, kGreen}},         // reserved, as a page's default record fills them
        {7, {1, 1, 2, 0, 1, 31}},            // stage, wheel light .. stage mask
        {13, {800, 1000, 1200, 1600, 2000}}, // horizontal DPI
        {18, {0x00FFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF}},           // stage colours
        {23, {1, 0x0000FF}},                                                // logo mode and colour
        {25, {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF}}, // logo colours
        {31, {0}},                                                          // power save off
        {50, {800, 1000, 1200, 1600, 2000}},                                // vertical DPI
        {55, {0, 0, 1, 0}},                                                 // XY separation .. reserved
    };
    return runs;
}

} // namespace

std::uint32_t profileTag(UsbIds ids) {
    return static_cast<std::uint32_t>(ids.vendorId) << 16 | (std::uint32_t{ids.productId} + 1);
}

std::array<std::uint8_t, kMouseSettingsSize> defaultMouseSettings() {
    std::array<std::uint8_t, kMouseSettingsSize> record{};
    for (const auto& run : defaultRuns()) {
        for (std::size_t i = 0; i < run.values.size(); ++i)
            platform::putU32(record, 4 * (run.word + i), run.values[i]);
    }
    return record;
}

std::vector<std::uint8_t> freshProfileTable(UsbIds ids) {
    std::vector<std::uint8_t> table(PROFILE_TABLE_SIZE, 0xFF);
    const auto settings = defaultMouseSettings();
    for (std::size_t slot = 0; slot < kProfileSlotCount; ++slot) {
        const std::size_t at = slot * kProfileSlotSize;
        platform::putU32(table, at, profileTag(ids));
        std::copy(settings.begin(), settings.end(),
                  table.begin() + static_cast<std::ptrdiff_t>(at + kMouseSettingsOffset));
    }
    return table;
}

} // namespace devsim
