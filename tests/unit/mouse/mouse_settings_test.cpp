/*
 * Tests the MouseSettings record against its flat byte image: every word at its little-endian
 * offset, nine 8-byte button entries, a lossless round trip that includes the reserved words, and
 * the two fixed starting records, defaultMouseRecord and initialLoadedSettings. Most tests decode
 * a counting image, so a field read from the wrong offset gets a value that cannot match.
 */
#include "mouse/mouse_settings.h"
#include "platform/byte_order.h"

#include <numeric>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Layout = MouseSettingsLayout;

// Every byte different, so that a field read from the wrong place shows.
std::array<BYTE, MOUSE_SETTINGS_SIZE> countingImage() {
    std::array<BYTE, MOUSE_SETTINGS_SIZE> bytes{};
    // The bytes are 1, 2, 3 and so on. The record ends with the word at 232, so it is 236 bytes
    // long and every value fits in a BYTE without repeating.
    std::iota(bytes.begin(), bytes.end(), BYTE{1});
    return bytes;
}

DWORD wordAt(const std::array<BYTE, MOUSE_SETTINGS_SIZE>& bytes, std::size_t offset) {
    // This is the reference read of four bytes, low byte first. The field accessors are checked
    // against it, and test 154 pins its byte order.
    return platform::getU32(bytes, offset);
}

// One row per checked word: a name for the failure message, the offset where the record keeps the
// word, and an accessor that reads it from the decoded record.
struct WordField {
    const char* name;
    std::size_t offset;
    DWORD (*get)(const MouseSettings&);
};

// The single words and the first and last word of each array, where the record keeps them.
const WordField kWordFields[] = {
    {"PollingRateIndex", 0, [](const MouseSettings& r) { return r.PollingRateIndex; }},
    {"SparkLightMode", 4, [](const MouseSettings& r) { return r.SparkLightMode; }},
    {"SparkColor", 8, [](const MouseSettings& r) { return r.SparkColor; }},
    {"Reserved12[0]", 12, [](const MouseSettings& r) { return r.Reserved12[0]; }},
    {"Reserved12[3]", 24, [](const MouseSettings& r) { return r.Reserved12[3]; }},
    {"DpiStage", 28, [](const MouseSettings& r) { return r.DpiStage; }},
    {"WheelLightOn", 32, [](const MouseSettings& r) { return r.WheelLightOn; }},
    {"LiftOffCode", 36, [](const MouseSettings& r) { return r.LiftOffCode; }},
    {"AngleSnap", 40, [](const MouseSettings& r) { return r.AngleSnap; }},
    {"WheelAcceleration", 44, [](const MouseSettings& r) { return r.WheelAcceleration; }},
    {"DpiStageMask", 48, [](const MouseSettings& r) { return r.DpiStageMask; }},
    {"DpiX[0]", 52, [](const MouseSettings& r) { return r.DpiX[0]; }},
    {"DpiX[4]", 68, [](const MouseSettings& r) { return r.DpiX[4]; }},
    {"StageColor[0]", 72, [](const MouseSettings& r) { return r.StageColor[0]; }},
    {"StageColor[4]", 88, [](const MouseSettings& r) { return r.StageColor[4]; }},
    {"LogoMode", 92, [](const MouseSettings& r) { return r.LogoMode; }},
    {"LogoColor", 96, [](const MouseSettings& r) { return r.LogoColor; }},
    {"LogoColors[0]", 100, [](const MouseSettings& r) { return r.LogoColors[0]; }},
    {"LogoColors[5]", 120, [](const MouseSettings& r) { return r.LogoColors[5]; }},
    {"PowerSaveMs", 124, [](const MouseSettings& r) { return r.PowerSaveMs; }},
    {"DpiY[0]", 200, [](const MouseSettings& r) { return r.DpiY[0]; }},
    {"DpiY[4]", 216, [](const MouseSettings& r) { return r.DpiY[4]; }},
    {"XySeparation", 220, [](const MouseSettings& r) { return r.XySeparation; }},
    {"Reserved224", 224, [](const MouseSettings& r) { return r.Reserved224; }},
    {"DoubleClickProtection", 228, [](const MouseSettings& r) { return r.DoubleClickProtection; }},
    {"Reserved232", 232, [](const MouseSettings& r) { return r.Reserved232; }},
};

TEST(MouseSettingsRecord, FieldsSitAtTheirOffsetsLittleEndian) {
    const auto bytes = countingImage();
    const MouseSettings record = MouseSettings::decode(bytes);
    for (const WordField& field : kWordFields)
        EXPECT_EQ(field.get(record), wordAt(bytes, field.offset)) << field.name;
    // This pins the byte order on its own. Bytes 1, 2, 3, 4 at offset 0 must read as 0x04030201,
    // so a big-endian getU32 fails here even though the loop above would agree with it.
    EXPECT_EQ(record.PollingRateIndex, 0x04030201u);
}

TEST(MouseSettingsRecord, NineButtonEntriesOfEightBytesFrom128) {
    const auto bytes = countingImage();
    const MouseSettings record = MouseSettings::decode(bytes);
    for (std::size_t i = 0; i < MOUSE_BUTTON_COUNT; ++i) {
        // The nine entries fill bytes 128 to 199, which is why DpiY starts at 200 in the word
        // table.
        const std::size_t offset = 128 + 8 * i;
        const ButtonMapEntry& entry = record.ButtonMap[i];
        EXPECT_EQ(entry.flags, bytes[offset]) << i;
        EXPECT_EQ(entry.function, bytes[offset + 1]) << i;
        // The parameter is the six bytes that follow the flags byte and the function byte.
        EXPECT_THAT(entry.parameter, testing::ElementsAreArray(bytes.begin() + offset + 2, 6)) << i;
    }
}

TEST(MouseSettingsRecord, EveryByteIsKeptSoEqualityIsTheWholeImage) {
    const auto bytes = countingImage();
    const MouseSettings record = MouseSettings::decode(bytes);
    // Encoding must reproduce the image exactly, and decoding the encoding must give back an equal
    // record.
    EXPECT_EQ(record.encode(), bytes);
    EXPECT_EQ(MouseSettings::decode(record.encode()), record);
    // One byte anywhere, the last reserved word included, makes another record.
    for (std::size_t i = 0; i < MOUSE_SETTINGS_SIZE; ++i) {
        auto changed = bytes;
        // Flipping the top bit always changes the byte. If decode dropped a byte or operator==
        // skipped a field, that position would compare equal and be reported.
        changed[i] ^= 0x80;
        EXPECT_NE(MouseSettings::decode(changed), record) << "byte " << i;
    }
}

TEST(MouseSettingsRecord, ButtonEntryRoundTrip) {
    // The expected 0x43 pins BME_CUSTOM | BME_CHECK to the low two bits, since adding 0x40 gives
    // 0x43. BF_KEYBOARD must encode as 1, and the parameter bytes follow in order.
    const ButtonMapEntry entry{BME_CUSTOM | BME_CHECK | 0x40, BF_KEYBOARD, {0x02, 0x04, 0x05, 0, 0, 0}};
    const auto bytes = entry.encode();
    EXPECT_THAT(bytes, testing::ElementsAre(0x43, 1, 0x02, 0x04, 0x05, 0, 0, 0));
    EXPECT_EQ(ButtonMapEntry::decode(bytes), entry);
}

TEST(MouseSettingsRecord, DefaultRecordOfAnEmptySlot) {
    MouseSettings previous = MouseSettings::decode(countingImage());
    // The counting image makes every field of previous differ from the defaults, so only a value
    // that is really carried over can match.
    const MouseSettings record = defaultMouseRecord(previous);

    MouseSettings expected;
    expected.PollingRateIndex = 2;
    expected.SparkLightMode = 2;
    expected.SparkColor = 0x00FF00;
    // Reserved12 holds the spark mode and spark colour pair twice.
    expected.Reserved12 = {2, 0x00FF00, 2, 0x00FF00};
    expected.DpiStage = 1;
    expected.WheelLightOn = 1;
    expected.LiftOffCode = 2;
    expected.AngleSnap = 0;
    expected.WheelAcceleration = 1;
    expected.DpiStageMask = 31;
    expected.DpiX = {800, 1000, 1200, 1600, 2000};
    expected.StageColor = {0x00FFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF};
    expected.LogoMode = 1;
    expected.LogoColor = 0x0000FF;
    expected.LogoColors = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF};
    expected.PowerSaveMs = 0;
    expected.DpiY = {800, 1000, 1200, 1600, 2000};
    expected.XySeparation = 0;
    expected.Reserved224 = previous.Reserved224; // kept from the record read into
    expected.DoubleClickProtection = 1;
    expected.Reserved232 = previous.Reserved232;
    EXPECT_EQ(record, expected);
    // All nine button entries are all-zero, with no flags, function or parameter.
    EXPECT_EQ(record.ButtonMap, ButtonMapEntries{});
}

TEST(MouseSettingsRecord, ValuesShownBeforeTheFirstRead) {
    // initialLoadedSettings differs from defaultMouseRecord: its fifth DPI is 4000, not 2000,
    // LiftOffCode is 1, AngleSnap is 1, WheelAcceleration is 0 and DoubleClickProtection is 0.
    const MouseSettings record = initialLoadedSettings();
    EXPECT_EQ(record.PollingRateIndex, 2u);
    EXPECT_EQ(record.LiftOffCode, 1u);
    EXPECT_EQ(record.AngleSnap, 1u);
    EXPECT_EQ(record.WheelAcceleration, 0u);
    EXPECT_EQ(record.DpiX, (DpiValues{800, 1000, 1200, 1600, 4000}));
    EXPECT_EQ(record.DpiY, record.DpiX);
    EXPECT_EQ(record.DpiStageMask, 31u);
    // What the constructor leaves alone stays zero.
    EXPECT_EQ(record.LogoColors, LogoColorSlots{});
    EXPECT_EQ(record.DoubleClickProtection, 0u);
}

} // namespace
