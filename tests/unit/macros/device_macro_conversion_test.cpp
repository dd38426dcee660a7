/*
 * Checks that ConvertToDeviceMacro turns a PC macro into the fixed-size steps a device stores, and
 * that the device-side list keeps its name, count and capacity rules. Each table row builds a
 * macro from a start event plus its own events, converts it and compares every encoded item with
 * bytes built by step(). Separate tests cover the name code page and the repeat field, settings
 * read from the global settings store and the default locale, and finding, adding, replacing and
 * removing records in a device macro list against a store limit.
 */
#include "case_names.h"
#include "macros/device_macro_conversion.h"
#include "macros/device_macro_list.h"
#include "platform/app_ini.h"
#include "platform/byte_order.h"

#include <algorithm>

#include <QLocale>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::MacroNameCodePage;
using ::testing::ElementsAreArray;

// Key codes (vk | scan << 8) and their usages.
constexpr std::int32_t kShift = 0x2A10; // 0xE1
constexpr std::int32_t kCtrl = 0x1D11;  // 0xE0
constexpr std::int32_t kA = 0x1E41;     // 0x04
constexpr std::int32_t kB = 0x3042;     // 0x05
constexpr std::int32_t kC = 0x2E43;     // 0x06
constexpr std::int32_t kD = 0x2044;     // 0x07
constexpr std::int32_t kE = 0x1245;     // 0x08
constexpr std::int32_t kF = 0x2146;     // 0x09

using Bytes = std::vector<BYTE>;

// One step as the store keeps it: word, delay, six data bytes, little-endian.
Bytes step(WORD word, DWORD delay, Bytes data = {}) {
    // Six bytes of head: a 16-bit word at offset 0 and a 32-bit delay at offset 2, so the data
    // starts at offset 6.
    constexpr std::size_t kHead = 6;
    // Short data lists such as {0, 4} are padded with zeros to the full data size, so a row only
    // spells out its leading bytes and still compares equal to the whole encoded item.
    data.resize(DEVICE_MACRO_DATA_SIZE, 0);
    Bytes bytes(kHead + DEVICE_MACRO_DATA_SIZE, 0);
    platform::putU16(bytes, 0, word);
    platform::putU32(bytes, 2, delay);
    std::copy(data.begin(), data.end(), bytes.begin() + kHead);
    return bytes;
}

MacroEvent press(std::int32_t code) {
    return MacroEvent::key(code, MACRO_KEY_PRESS);
}
MacroEvent release(std::int32_t code) {
    return MacroEvent::key(code, MACRO_KEY_RELEASE);
}
MacroEvent mouse(std::int32_t x, std::int32_t y, std::uint32_t flags) {
    return MacroEvent::mouse(x, y, static_cast<std::int32_t>(flags));
}
MacroEvent delay(std::int32_t ms) {
    return MacroEvent::delay(ms);
}

// The new macro's events are appended after whatever CMacro::New puts first, which the conversion
// rows treat as the start event.
CMacro macroOf(std::vector<MacroEvent> events, const QString& name = QStringLiteral("m")) {
    CMacro macro = CMacro::New(name);
    macro.events.insert(macro.events.end(), events.begin(), events.end());
    return macro;
}

// Default conversion for the rows: a 1920x1080 game area and the Western name code page.
constexpr DeviceMacroConversion kFullHd{1920, 1080, MacroNameCodePage::Western};

struct ConversionCase {
    const char* what;
    std::vector<MacroEvent> events; // after the start event
    std::vector<Bytes> steps;
    DeviceMacroConversion conversion = kFullHd;
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

// Encodes each converted item and compares the list as raw bytes, so any change in field order or
// padding fails here.
TEST_P(Conversion, GivesTheseSteps) {
    const DeviceMacro device = ConvertToDeviceMacro(macroOf(GetParam().events), GetParam().conversion);
    std::vector<Bytes> steps;
    for (const DeviceMacroItem& item : device.items) {
        const auto bytes = item.encode();
        steps.emplace_back(bytes.begin(), bytes.end());
    }
    EXPECT_THAT(steps, ElementsAreArray(GetParam().steps));
    // The item count kept in the record must always agree with the number of items, even for a
    // macro with no steps.
    EXPECT_EQ(device.itemCount, device.items.size());
}

// A step that no delay follows carries 33 ms; a delay after an event becomes that event's delay,
// delays in a row add up, and negative delays count as zero. Data byte 0 holds the modifiers (Ctrl
// 1, Shift 2) and the bytes after it the held keys' usages in press order, so releasing B in the
// sixth-key row removes 5 and shifts 6, 7, 8 left. Absolute positions: 960 of 1920 gives 5000
// (0x88 0x13); 1919 of 1920 gives 9994 (0x0A 0x27), so fractions are dropped. Prescaled 65535
// gives 9999, not 10000.
INSTANTIATE_TEST_SUITE_P(
    Device, Conversion,
    testing::Values(
        ConversionCase{"start event only", {}, {}},
        ConversionCase{"short first delay, press and release",
                       {delay(5), press(kA), delay(50), release(kA)},
                       {step(0x5000, 33), step(0x8001, 50, {0, 4}), step(0x8001, 33)}},
        ConversionCase{"delays in a row add up, a zero delay sets zero",
                       {press(kA), delay(20), delay(30), release(kA), delay(0)},
                       {step(0x8001, 50, {0, 4}), step(0x8001, 0)}},
        ConversionCase{"a long first delay stays", {delay(200), delay(100)}, {step(0x5000, 300)}},
        ConversionCase{
            "modifiers in the modifier byte",
            {press(kShift), press(kA), release(kA), release(kShift)},
            {step(0x8001, 33, {2}), step(0x8001, 33, {2, 4}), step(0x8001, 33, {2}), step(0x8001, 33, {0})}},
        ConversionCase{"keys in press order, a sixth is dropped",
                       {press(kCtrl), press(kA), press(kB), press(kC), press(kD), press(kE), press(kF),
                        release(kF), release(kB)},
                       {step(0x8001, 33, {1}), step(0x8001, 33, {1, 4}), step(0x8001, 33, {1, 4, 5}),
                        step(0x8001, 33, {1, 4, 5, 6}), step(0x8001, 33, {1, 4, 5, 6, 7}),
                        step(0x8001, 33, {1, 4, 5, 6, 7, 8}), step(0x8001, 33, {1, 4, 5, 6, 7, 8}),
                        step(0x8001, 33, {1, 4, 5, 6, 7, 8}), step(0x8001, 33, {1, 4, 6, 7, 8})}},
        ConversionCase{"a repeated press is held once",
                       {press(kA), press(kA), release(kA)},
                       {step(0x8001, 33, {0, 4}), step(0x8001, 33, {0, 4}), step(0x8001, 33)}},
        ConversionCase{"a key the table lacks takes no place",
                       {press(0xFF), press(kA)},
                       {step(0x8001, 33), step(0x8001, 33, {0, 4})}},
        ConversionCase{"a key event without press or release",
                       {press(kA), MacroEvent::key(kB, 0)},
                       {step(0x8001, 33, {0, 4}), step(0, 33, {0, 4})}},
        ConversionCase{"buttons",
                       {mouse(0, 0, 0x0002), mouse(0, 0, 0x0004), mouse(0, 0, 0x0008), mouse(0, 0, 0x0010),
                        mouse(0, 0, 0x0020), mouse(0, 0, 0x0040)},
                       {step(0x4001, 33), step(0x4020, 33), step(0x4002, 33), step(0x4040, 33),
                        step(0x4004, 33), step(0x4080, 33)}},
        ConversionCase{"extra buttons and the wheel",
                       {mouse(0, 0, 0x10080), mouse(0, 0, 0x20080), mouse(0, 0, 0x10100),
                        mouse(0, 0, 0x20100), mouse(0, 0, 0x30080), mouse(0, 0, 0xFF880800u),
                        mouse(0, 0, 0x00780800u)},
                       {step(0x4008, 33), step(0x4010, 33), step(0x4100, 33), step(0x4200, 33), step(0, 33),
                        step(0x4800, 33), step(0x4400, 33)}},
        ConversionCase{
            "a press wins over the release of the same event", {mouse(0, 0, 0x0006)}, {step(0x4001, 33)}},
        ConversionCase{"relative move with a press",
                       {mouse(-5, 7, 0x0003), mouse(0, 0, 0x0001)},
                       {step(0x5001, 33, {0xFB, 0xFF, 7, 0}), step(0x5000, 33)}},
        ConversionCase{"absolute positions in ten-thousandths",
                       {mouse(960, 540, 0x8001), mouse(1919, 1079, 0x8003), mouse(0, 0, 0x8003)},
                       {step(0x6000, 33, {0x88, 0x13, 0x88, 0x13}),
                        step(0x6001, 33, {0x0A, 0x27, 0x06, 0x27}), step(0x6001, 33, {1, 0, 0, 0})}},
        ConversionCase{"prescaled positions are scaled from 0..65535",
                       {mouse(32768, 65535, 0x8201)},
                       {step(0x6000, 33, {0x88, 0x13, 0x0F, 0x27})}},
        ConversionCase{"no game area: the fallback size, never a division by zero",
                       {mouse(960, 540, 0x8001)},
                       {step(0x6000, 33, {0x88, 0x13, 0x88, 0x13})},
                       DeviceMacroConversion{0, -1080, MacroNameCodePage::Western}},
        ConversionCase{"positions outside the area are limited",
                       {mouse(-10, 100000, 0x8001)},
                       {step(0x6000, 33, {0, 0, 0xFF, 0xFF})},
                       DeviceMacroConversion{1, 1, MacroNameCodePage::Western}},
        ConversionCase{
            "negative delays count as zero", {press(kA), delay(-5), delay(-7)}, {step(0x8001, 0, {0, 4})}},
        ConversionCase{"events of no known kind",
                       {MacroEvent{9, 1, 2, 3}, MacroEvent{-1, 1, 2, 3}, mouse(0, 0, 0)},
                       {step(0, 33)}}),
    macrotest::CaseName());

// 0x30424 is expected to become a repeat of 2 on the device; the Korean name takes two bytes per
// Hangul character, followed by a zero byte.
TEST(Conversion, NameAndRepeat) {
    CMacro macro = macroOf({}, QString::fromUtf8("한글"));
    macro.repeat = 0x30424;
    const DeviceMacro korean = ConvertToDeviceMacro(macro, {1920, 1080, MacroNameCodePage::Korean});
    EXPECT_EQ(Bytes(korean.name.begin(), korean.name.begin() + 5), (Bytes{0xC7, 0xD1, 0xB1, 0xDB, 0}));
    EXPECT_EQ(korean.repeat, 2);
    EXPECT_EQ(korean.itemCount, 0);

    // Cut after the last whole character within 20 bytes.
    macro.name = QString(11, QChar(0xD55C));
    // Eleven Hangul characters need 22 bytes; only ten fit the 20-byte field, so the cut falls on
    // a character boundary and reads back as ten characters.
    const DeviceMacro cut = ConvertToDeviceMacro(macro, {1920, 1080, MacroNameCodePage::Korean});
    EXPECT_EQ(DeviceMacroName(cut, MacroNameCodePage::Korean), QString(10, QChar(0xD55C)));

    struct Case {
        std::int32_t macroRepeat;
        std::int16_t deviceRepeat;
    };
    // The repeat word is packed into a signed 16-bit field; the last two rows pin the values for
    // the largest unsigned inputs, -3 and 0x7FFF.
    for (const Case& c :
         {Case{0x10424, 0}, Case{0x30424, 2}, Case{0x70124, -1}, Case{0x10224, -2}, Case{0x0324, -1},
          Case{0x00424, 0}, Case{static_cast<std::int32_t>(0xFFFF0424u), -3},
          Case{static_cast<std::int32_t>(0x80000424u), 0x7FFF}}) {
        // std::hex prints the failing input in the same form as the table.
        EXPECT_EQ(DeviceMacroRepeat(c.macroRepeat), c.deviceRepeat) << std::hex << c.macroRepeat;
    }
}

// Both the global game width and the default locale are restored before the checks, so a failed
// expectation cannot leave them changed for later tests.
TEST(Conversion, SettingsComeFromTheSettingsStoreAndTheInterfaceLanguage) {
    const QLocale before;
    const std::int32_t width = g_AppIni.GameWidth;
    g_AppIni.GameWidth = 800;
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    // FromSettings takes its game width from g_AppIni and picks the code page from the default
    // locale: Korean for a Korean locale, Western for English.
    const DeviceMacroConversion korean = DeviceMacroConversion::FromSettings();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const DeviceMacroConversion english = DeviceMacroConversion::FromSettings();
    QLocale::setDefault(before);
    g_AppIni.GameWidth = width;

    EXPECT_EQ(korean.gameWidth, 800);
    EXPECT_EQ(korean.codePage, MacroNameCodePage::Korean);
    EXPECT_EQ(english.codePage, MacroNameCodePage::Western);
}

// Gets the name bytes through a real conversion, then swaps in a given number of plain key-report
// steps and sets itemCount to match, so size checks can choose the size of a record freely.
DeviceMacro named(const char* name, std::size_t steps = 0) {
    DeviceMacro macro = ConvertToDeviceMacro(macroOf({}, QString::fromUtf8(name)), kFullHd);
    macro.items.assign(steps, DeviceMacroItem{DMW_KEY_REPORT, 33, {}});
    macro.itemCount = static_cast<WORD>(steps);
    return macro;
}

TEST(DeviceMacroList, FindsNamesAsTheFieldKeepsThem) {
    const std::vector<DeviceMacro> list = {named("First"), named(""), named("abcdefghijklmnopqrst"),
                                           named("First")};
    constexpr auto western = MacroNameCodePage::Western;
    // The second argument is a record to pass over: -1 passes over none, 0 skips the first "First"
    // and finds the duplicate at 3.
    EXPECT_EQ(FindDeviceMacroByName(list, -1, QStringLiteral("First"), western), 0);
    EXPECT_EQ(FindDeviceMacroByName(list, 0, QStringLiteral("First"), western), 3);
    // Matching is by exact bytes, so case differs and "first" is not found.
    EXPECT_EQ(FindDeviceMacroByName(list, -1, QStringLiteral("first"), western), -1);
    // An empty name matches only the record without a name.
    EXPECT_EQ(FindDeviceMacroByName(list, -1, QString(), western), 1);
    // Passing over the only unnamed record leaves no match.
    EXPECT_EQ(FindDeviceMacroByName(list, 1, QString(), western), -1);
    // A longer PC name finds the record its conversion made.
    EXPECT_EQ(FindDeviceMacroByName(list, -1, QStringLiteral("abcdefghijklmnopqrstuvwxyz"), western), 2);
}

// Records with the same name are replaced in place and new names are appended; both report the
// index they landed at.
TEST(DeviceMacroList, AddsAndReplacesByName) {
    std::vector<DeviceMacro> list = {named("One", 1), named("Two", 1)};
    DeviceMacroAdd added =
        AddDeviceMacro(list, named("Three", 2), KRAM_CAPACITY_KEYBOARD, MacroNameCodePage::Western);
    EXPECT_EQ(added.status, DeviceMacroAddStatus::Added);
    EXPECT_EQ(added.index, 2);
    DeviceMacroAdd replaced =
        AddDeviceMacro(list, named("One", 3), KRAM_CAPACITY_KEYBOARD, MacroNameCodePage::Western);
    EXPECT_EQ(replaced.status, DeviceMacroAddStatus::Replaced);
    EXPECT_EQ(replaced.index, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].items.size(), 3u);
    EXPECT_TRUE(replaced.message.isEmpty());

    // After removing index 1 the list holds two records, so index 2 is out of range and the call
    // returns false.
    EXPECT_TRUE(RemoveDeviceMacro(list, 1));
    EXPECT_FALSE(RemoveDeviceMacro(list, 2));
    EXPECT_EQ(DeviceMacroName(list[1], MacroNameCodePage::Western), QStringLiteral("Three"));
}

// Twenty-four records already fill the list, so both a new name and a replacement of an existing
// one are refused with TooMany and the list is left unchanged.
TEST(DeviceMacroList, TwentyFourRecordsAtMostEvenForAReplacement) {
    std::vector<DeviceMacro> list;
    for (int i = 0; i < 24; ++i)
        list.push_back(named(QStringLiteral("M%1").arg(i).toUtf8().constData(), 1));
    const auto before = list;
    for (const char* name : {"new", "M3"}) {
        const DeviceMacroAdd add =
            AddDeviceMacro(list, named(name, 5), KRAM_CAPACITY_MOUSE, MacroNameCodePage::Western);
        EXPECT_EQ(add.status, DeviceMacroAddStatus::TooMany) << name;
        // The refusal text is pinned word for word.
        EXPECT_EQ(add.message,
                  QStringLiteral("The maximum number of macros that can be stored on the device is 6!"));
        EXPECT_EQ(list, before);
    }
}

// The store image is the table plus a four-byte magic; a form is accepted only while both fit
// below the limit.
TEST(DeviceMacroList, AMacroTooLargeForTheStoreIsRefusedAndTheOldFormStays) {
    // 124 bytes of head and offsets, 24 per header, 12 per key step.
    const UINT limit = KRAM_CAPACITY_KEYPAD;
    std::vector<DeviceMacro> list = {named("Keep", 1), named("Big", 2)};
    const auto before = list;
    // Free bytes left in the keypad store after the current two-record table.
    const UINT room = limit - kramTableSize(list);

    // Replacing Big with a form that would make the image reach the limit.
    const std::size_t tooMany = 2 + room / 12 + 1;
    // Big already has two steps; adding room / 12 + 1 more needs 12 bytes beyond the free room, so
    // the replacement must be refused and the list stay as it was.
    DeviceMacroAdd add = AddDeviceMacro(list, named("Big", tooMany), limit, MacroNameCodePage::Western);
    EXPECT_EQ(add.status, DeviceMacroAddStatus::TooLarge);
    EXPECT_FALSE(add.message.isEmpty());
    EXPECT_EQ(list, before);

    // Appending it: refused as well.
    add = AddDeviceMacro(list, named("Other", room / 12), limit, MacroNameCodePage::Western);
    // An appended record also needs its 24-byte header and an offset, so room / 12 steps on a new
    // record do not fit either.
    EXPECT_EQ(add.status, DeviceMacroAddStatus::TooLarge);
    EXPECT_EQ(list, before);

    // The largest form that still leaves room for the store's magic is taken.
    const std::size_t fits = 2 + (room - 4) / 12;
    // Two existing steps plus (room - 4) / 12 new ones keep four bytes free for the magic, the
    // largest replacement that is accepted.
    add = AddDeviceMacro(list, named("Big", fits), limit, MacroNameCodePage::Western);
    EXPECT_EQ(add.status, DeviceMacroAddStatus::Replaced);
    EXPECT_LE(kramTableSize(list) + 4, limit);
    EXPECT_FALSE(kramWriteProblem(list, limit));
    // For a keypad, the store use reported for the list equals the table size alone.
    EXPECT_EQ(DeviceMacroStoreUse(list, MACRO_DEVICE_KEYPAD), kramTableSize(list));
}

TEST(DeviceMacroList, StoreLimitsByDeviceKind) {
    // Per-kind store limits; an unknown kind 0 gets the same limit as a mouse.
    EXPECT_EQ(MacroStoreLimit(MACRO_DEVICE_KEYPAD), 0xE800u);
    EXPECT_EQ(MacroStoreLimit(MACRO_DEVICE_KEYBOARD), 0xEA00u);
    EXPECT_EQ(MacroStoreLimit(MACRO_DEVICE_MOUSE), 0xF000u);
    EXPECT_EQ(MacroStoreLimit(0), 0xF000u);
}

} // namespace
