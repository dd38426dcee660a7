/*
 * Converts a MouseSettings record to and from its 236-byte little-endian image, and builds two
 * preset records. forEachWord lists every DWORD field once with its byte offset. encode passes it
 * a visitor that writes each value, and decode passes one that assigns through a reference, so
 * both directions follow one layout. The nine button entries are not words and go through
 * ButtonMapEntry's own encode and decode at their own offsets. Both presets start from the
 * all-zero record and set fields on top of it.
 */
#include "mouse/mouse_settings.h"

#include "platform/byte_order.h"

#include <algorithm>

namespace {

// Walks the word fields with their offsets; encode and decode share it, so the layout is
// written down once.
template <typename Record, typename Visit>
void forEachWord(Record& record, Visit&& visit) {
    using L = MouseSettingsLayout;
    // Array fields are consecutive words, so element i sits at offset + 4 * i. For example,
    // DpiX[2] lies at 52 + 8 = 60, and LogoColors[5] at 100 + 20 = 120.
    auto words = [&](std::size_t offset, auto& array) {
        for (std::size_t i = 0; i < array.size(); ++i)
            visit(offset + 4 * i, array[i]);
    };
    // Record is deduced as const for encode and non-const for decode. The same calls therefore
    // hand visit each field by value or by reference.
    visit(L::PollingRateIndex, record.PollingRateIndex);
    visit(L::SparkLightMode, record.SparkLightMode);
    visit(L::SparkColor, record.SparkColor);
    words(L::Reserved12, record.Reserved12);
    visit(L::DpiStage, record.DpiStage);
    visit(L::WheelLightOn, record.WheelLightOn);
    visit(L::LiftOffCode, record.LiftOffCode);
    visit(L::AngleSnap, record.AngleSnap);
    visit(L::WheelAcceleration, record.WheelAcceleration);
    visit(L::DpiStageMask, record.DpiStageMask);
    words(L::DpiX, record.DpiX);
    words(L::StageColor, record.StageColor);
    visit(L::LogoMode, record.LogoMode);
    visit(L::LogoColor, record.LogoColor);
    words(L::LogoColors, record.LogoColors);
    visit(L::PowerSaveMs, record.PowerSaveMs);
    words(L::DpiY, record.DpiY);
    visit(L::XySeparation, record.XySeparation);
    visit(L::Reserved224, record.Reserved224);
    visit(L::DoubleClickProtection, record.DoubleClickProtection);
    visit(L::Reserved232, record.Reserved232);
}

} // namespace

std::array<BYTE, MOUSE_SETTINGS_SIZE> MouseSettings::encode() const {
    // Zero-filled first. The word visitor and the button loop together cover every offset, from 0
    // through 235.
    std::array<BYTE, MOUSE_SETTINGS_SIZE> bytes{};
    forEachWord(*this, [&](std::size_t offset, DWORD value) { platform::putU32(bytes, offset, value); });
    // Entry i is copied to 128 + BUTTON_MAP_ENTRY_SIZE * i. The nine entries end exactly where
    // DpiY starts at 200, so each entry is 8 bytes, and entry 2 starts at 144.
    for (std::size_t i = 0; i < MOUSE_BUTTON_COUNT; ++i) {
        const auto entry = ButtonMap[i].encode();
        std::copy(entry.begin(), entry.end(),
                  bytes.begin() + MouseSettingsLayout::ButtonMap + BUTTON_MAP_ENTRY_SIZE * i);
    }
    return bytes;
}

MouseSettings MouseSettings::decode(std::span<const BYTE, MOUSE_SETTINGS_SIZE> bytes) {
    MouseSettings record;
    // The record starts all zero, and every word field is overwritten from its offset.
    forEachWord(record, [&](std::size_t offset, DWORD& value) { value = platform::getU32(bytes, offset); });
    for (std::size_t i = 0; i < MOUSE_BUTTON_COUNT; ++i) {
        const std::size_t offset = MouseSettingsLayout::ButtonMap + BUTTON_MAP_ENTRY_SIZE * i;
        // subspan(offset).first<N>() turns the dynamic offset into the fixed-extent span that
        // ButtonMapEntry::decode takes.
        record.ButtonMap[i] = ButtonMapEntry::decode(bytes.subspan(offset).first<BUTTON_MAP_ENTRY_SIZE>());
    }
    return record;
}

// ButtonMap, Reserved12, the logo fields and the two reserved words stay zero here. Compared with
// defaultMouseRecord, the presets differ in LiftOffCode (1 vs 2), AngleSnap (1 vs 0),
// WheelAcceleration (0 vs 1) and the fifth DPI stage (4000 vs 2000).
MouseSettings initialLoadedSettings() {
    MouseSettings record;
    record.PollingRateIndex = 2;
    record.SparkLightMode = 2;
    record.SparkColor = 0x00FF00;
    record.DpiStage = 1;
    record.WheelLightOn = 1;
    record.LiftOffCode = 1;
    record.AngleSnap = 1;
    record.WheelAcceleration = 0;
    record.DpiStageMask = DPI_STAGE_MASK_ALL;
    record.DpiX = {800, 1000, 1200, 1600, 4000};
    record.StageColor = DEFAULT_STAGE_COLORS;
    record.PowerSaveMs = 0;
    // Assigned after DpiX so that Y copies the X values just set, giving equal X and Y DPI per
    // stage.
    record.DpiY = record.DpiX;
    record.XySeparation = 0;
    return record;
}

// Fills every field except ButtonMap, which stays all zero. Only the words at 224 and 232 come
// from previous, so reading an unwritten slot does not disturb them.
MouseSettings defaultMouseRecord(const MouseSettings& previous) {
    MouseSettings record;
    record.PollingRateIndex = 2;
    record.SparkLightMode = 2;
    record.SparkColor = 0x00FF00;
    // Repeats the SparkLightMode and SparkColor values (2, 0x00FF00) twice.
    record.Reserved12 = {2, 0x00FF00, 2, 0x00FF00};
    record.DpiStage = 1;
    record.WheelLightOn = 1;
    record.LiftOffCode = 2;
    record.AngleSnap = 0;
    record.WheelAcceleration = 1;
    record.DpiStageMask = DPI_STAGE_MASK_ALL;
    record.DpiX = {800, 1000, 1200, 1600, 2000};
    record.StageColor = DEFAULT_STAGE_COLORS;
    record.LogoMode = 1;
    record.LogoColor = 0x0000FF;
    record.LogoColors = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF};
    record.PowerSaveMs = 0;
    record.DpiY = record.DpiX;
    record.XySeparation = 0;
    record.Reserved224 = previous.Reserved224;
    record.DoubleClickProtection = 1;
    record.Reserved232 = previous.Reserved232;
    return record;
}
