/*
 * These tests turn device macro records into viewer lines and check the text and image of each
 * line. Each step's word selects a mouse, keyboard or other line, and a pause line follows any
 * step with a non-zero delay. Keyboard lines compare each report with the one before and name only
 * the keys that changed. Absolute positions are scaled to a game area, and the record's step count
 * is capped by the steps it actually holds. Play counts are derived from repeat codes.
 */
#include "macros/device_macro_text.h"

#include <gtest/gtest.h>

namespace {

// 1033 is the Windows language id for US English, so the expected strings are the English texts.
constexpr LANGID kEnglish = 1033;
const DeviceMacroArea kArea{1920, 1080};

// Builds one step from a word, a delay in milliseconds and six data bytes that default to zero.
DeviceMacroItem step(DeviceMacroWord word, DWORD delay, std::array<BYTE, 6> data = {}) {
    return {word, delay, data};
}

// Packs x and y as little-endian 16-bit two's complement values in the first four data bytes; -5
// becomes 0xFFFB, stored as 0xFB, 0xFF.
DeviceMacroItem move(DeviceMacroWord word, std::int16_t x, std::int16_t y) {
    const auto ux = static_cast<std::uint16_t>(x);
    const auto uy = static_cast<std::uint16_t>(y);
    return {word, 0, {BYTE(ux & 0xFF), BYTE(ux >> 8), BYTE(uy & 0xFF), BYTE(uy >> 8), 0, 0}};
}

DeviceMacro record(std::vector<DeviceMacroItem> items) {
    DeviceMacro macro;
    // itemCount starts equal to the number of items, and a test can overwrite it afterwards to
    // claim a different count.
    macro.itemCount = static_cast<WORD>(items.size());
    macro.items = std::move(items);
    return macro;
}

std::vector<QString> texts(const DeviceMacro& macro, DeviceMacroArea area = kArea) {
    std::vector<QString> lines;
    for (const DeviceMacroLine& line : DeviceMacroLines(macro, area, kEnglish))
        lines.push_back(line.text);
    return lines;
}

struct MouseCase {
    DeviceMacroItem item;
    const char* text;
};

class MouseLines : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseLines, NameTheButtonAndThePosition) {
    // Each mouse word yields a single line with the mouse image and no pause, since these steps
    // have no delay.
    const std::vector<DeviceMacroLine> lines = DeviceMacroLines(record({GetParam().item}), kArea, kEnglish);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(lines[0].image, DEVICE_MACRO_LINE_MOUSE);
}

// Absolute coordinates of 5000 read as 961 and 541 in the 1920 by 1080 area. Relative coordinates,
// including negative ones, are shown as stored.
INSTANTIATE_TEST_SUITE_P(
    Words, MouseLines,
    testing::Values(
        MouseCase{step(0x4001, 0), "MouseLeft Button_Down "}, MouseCase{step(0x4100, 0), "MouseBACK_Up "},
        MouseCase{step(0x4200, 0), "MouseFORWARD_Up "}, MouseCase{step(0x4008, 0), "MouseBACK_Down "},
        MouseCase{step(0x4010, 0), "MouseFORWARD_Down "}, MouseCase{step(0x4400, 0), "MouseWheel up_Down "},
        MouseCase{step(0x4800, 0), "MouseWheel down_Down "},
        MouseCase{move(0x5000, 0, 0), "MouseRelative position(0,0) "},
        MouseCase{move(0x5002, -5, 7), "MouseRight Button_Down Relative position(-5,7) "},
        MouseCase{move(0x6001, 5000, 5000), "MouseLeft Button_Down Absolute position(961,541) "},
        MouseCase{move(0x6000, 0, 0), "MouseAbsolute position(0,0) "}));

TEST(ViewerLines, APauseFollowsEveryStepWithADelay) {
    // The last step has a zero delay and is followed by no pause line; the pause lines carry their
    // own image.
    const DeviceMacro macro = record({step(0x5000, 200), step(0x4001, 33), step(0x4020, 0)});
    EXPECT_EQ(texts(macro),
              (std::vector<QString>{"MouseRelative position(0,0) ", "    Delay 200 ms ",
                                    "MouseLeft Button_Down ", "    Delay 33 ms ", "MouseLeft Button_Up "}));
    const std::vector<DeviceMacroLine> lines = DeviceMacroLines(macro, kArea, kEnglish);
    EXPECT_EQ(lines[1].image, DEVICE_MACRO_LINE_PAUSE);
}

TEST(ViewerLines, ReportsShowTheKeysThatChanged) {
    // Byte 0 holds modifier bits (0x02 LeftShift, 0x01 LeftControl) and the following bytes hold
    // key usages (0x04 is A). Each line lists only the downs and ups since the previous report.
    const DeviceMacro shiftA =
        record({step(0x8001, 0, {0x02, 0x04}), step(0x8001, 0, {0x02}), step(0x8001, 0, {})});
    EXPECT_EQ(texts(shiftA), (std::vector<QString>{"Keyboard Down  LeftShift Down A Down",
                                                   "Keyboard Down  A Up", "Keyboard Down  LeftShift Up"}));

    const DeviceMacro swap = record({step(0x8001, 0, {0, 0x04}), step(0x8001, 0, {0, 0x05})});
    EXPECT_EQ(texts(swap)[1], QStringLiteral("Keyboard Down  A Up B Down"));

    // One modifier byte and five usages fill all six data bytes, and every one of them is named.
    const DeviceMacro five = record({step(0x8001, 0, {0x01, 0x04, 0x05, 0x06, 0x07, 0x08})});
    EXPECT_EQ(texts(five)[0],
              QStringLiteral("Keyboard Down  LeftControl Down A Down B Down C Down D Down E Down"));

    // Usages without a name and no modifier: what was held goes up.
    const DeviceMacro nameless = record({step(0x8001, 0, {0, 0x04}), step(0x8001, 0, {0, 0xF0})});
    EXPECT_EQ(texts(nameless)[1], QStringLiteral("Keyboard Down  A Up"));
}

TEST(ViewerLines, AReleaseStepNamesTheKeysOfTheReportBefore) {
    // Word 0x8000 names the modifiers and keys held by the previous report, with no Down or Up
    // after them.
    const DeviceMacro macro = record({step(0x8001, 0, {0x01, 0x04}), step(0x8000, 0)});
    EXPECT_EQ(texts(macro)[1], QStringLiteral("Keyboard Up LeftControl A"));
}

TEST(ViewerLines, OtherWordsAndShortRecords) {
    // A zero word gives an empty line that keeps the previous line's image; 0x8002 gives just
    // "Keyboard" with the keyboard image.
    const DeviceMacro macro = record({step(0x4001, 0), step(0x0000, 0), step(0x8002, 0)});
    const std::vector<DeviceMacroLine> lines = DeviceMacroLines(macro, kArea, kEnglish);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], (DeviceMacroLine{QString(), DEVICE_MACRO_LINE_MOUSE})); // image of the line before
    EXPECT_EQ(lines[2], (DeviceMacroLine{QStringLiteral("Keyboard"), DEVICE_MACRO_LINE_KEYBOARD}));

    // A count beyond the steps held reads only the steps held.
    DeviceMacro overcounted = record({step(0x4001, 10)});
    // The count claims more steps than the record holds, so only the one step is read: its line
    // and its 10 ms pause.
    overcounted.itemCount = DEVICE_MACRO_NO_STEPS;
    EXPECT_EQ(texts(overcounted).size(), 2u);
    EXPECT_EQ(DeviceMacroTotalDelay(overcounted), 10u);
}

TEST(ViewerLines, AGameAreaThatIsNotUsableFallsBack) {
    const DeviceMacro macro = record({move(0x6000, 5000, 5000)});
    // An area of 0 by -7 is not usable, and the scaling falls back to give the same 961, 541 as
    // the 1920 by 1080 area.
    EXPECT_EQ(texts(macro, {0, -7})[0], QStringLiteral("MouseAbsolute position(961,541) "));
    EXPECT_EQ(texts(record({move(0x6000, 5000, 0)}), {1920, 1080})[0],
              QStringLiteral("MouseAbsolute position(961,0) "));
}

TEST(ViewerLines, PlayCountsOfTheRepeatCodes) {
    // A repeat code of -1 plays 0 times, -2 plays 65535 times, and n of 0 or more plays n + 1
    // times.
    EXPECT_EQ(DeviceMacroPlayCount(-1), 0);
    EXPECT_EQ(DeviceMacroPlayCount(-2), 65535);
    EXPECT_EQ(DeviceMacroPlayCount(4), 5);
    EXPECT_EQ(DeviceMacroPlayCount(0), 1);
}

} // namespace
