/*
 * Checks the button-function helpers: the caption of each function code, the link between menu
 * commands and codes, which codes may carry a check flag, how an entry changes function, the bytes
 * an instant-DPI entry holds, and the clamping of typed DPI values. A ButtonMapEntry pairs flags,
 * a function code and six parameter bytes, which the later tests edit and compare as a whole.
 */
#include "mouse/button_function_caption.h"
#include "mouse/button_functions.h"

#include <gtest/gtest.h>

namespace {

struct CaptionCase {
    UINT code;
    const char* caption;
};

// Captions are compared exactly, trailing blanks included, and code 24 has an empty caption.
TEST(ButtonFunctionCaption, EveryCodeHasItsTextTrailingBlanksIncluded) {
    const CaptionCase cases[] = {
        {BF_DISABLE, "DISABLE  "},           {BF_KEYBOARD, "KEYBOARD"},
        {BF_VOLUME_DOWN, "VOLUME DOWN  "},   {BF_CALCULATOR, "CALCULATOR  "},
        {BF_INSTANT_DPI, "INSTANT DPI"},     {BF_DPI_CYCLE, "DPI CYCLE"},
        {BF_SCROLL_DOWN, "SCROLL DOWN  "},   {BF_DPI_DOWN, "DPI DOWN  "},
        {BF_PROFILE_CYCLE, "PROFILE CYCLE"}, {BF_PROFILE_CYCLE2, "PROFILE CYCLE2"},
        {BF_MACRO_STOP, "Macro Stop"},       {24, ""},
    };
    for (const CaptionCase& each : cases)
        EXPECT_EQ(GetButtonFunctionCaption(each.code), QString::fromLatin1(each.caption)) << each.code;
}

TEST(ButtonFunctionItems, EachCommandFindsItsCode) {
    // Every listed command must look up to an item with the same code, so the lookup and the list
    // stay consistent.
    for (const ButtonFunctionItem& item : buttonFunctionItems()) {
        ASSERT_TRUE(buttonFunctionItem(item.command).has_value());
        EXPECT_EQ(buttonFunctionItem(item.command)->code, item.code);
    }
    EXPECT_EQ(buttonFunctionItem(32837)->code, BF_NEXT);
    EXPECT_EQ(buttonFunctionItem(32882)->code, BF_PROFILE_CYCLE2);
    EXPECT_FALSE(buttonFunctionItem(ID_BUTTON_KEYBOARD).has_value()); // takes its keys first
    // 32821 is not a command in the list, so it finds no item.
    EXPECT_FALSE(buttonFunctionItem(32821).has_value());
}

TEST(ButtonFunctions, CheckOptionBelongsToKeysAndPointerButtons) {
    // All 256 byte values are tried: the check option is allowed for the keyboard, the pointer
    // buttons, scrolling and every code from 24 up.
    for (UINT code = 0; code < 256; ++code) {
        const bool expected = code == BF_KEYBOARD || code == BF_LEFT || code == BF_RIGHT ||
                              code == BF_MIDDLE || code == BF_SCROLL_UP || code == BF_SCROLL_DOWN ||
                              code >= 24;
        EXPECT_EQ(FunctionHasCheckOption(static_cast<BYTE>(code)), expected) << code;
    }
}

TEST(ButtonFunctions, AFunctionKeepsTheParameterAndDropsACheckItCannotHave) {
    ButtonMapEntry entry{BME_CHECK, BF_KEYBOARD, {1, 2, 3, 4, 5, 6}};
    // The six parameter bytes survive the change, BME_CUSTOM is set, and BME_CHECK is dropped
    // because mute cannot have it.
    setButtonFunction(entry, BF_MUTE, true);
    EXPECT_EQ(entry, (ButtonMapEntry{BME_CUSTOM, BF_MUTE, {1, 2, 3, 4, 5, 6}}));
    // With true, a function that can take a check, BF_LEFT, gets BME_CHECK back beside BME_CUSTOM.
    setButtonFunction(entry, BF_LEFT, true);
    EXPECT_EQ(entry.flags, BME_CUSTOM | BME_CHECK);
}

TEST(ButtonFunctions, InstantDpiEntryBytes) {
    ButtonMapEntry entry{BME_CHECK, BF_LEFT, {9, 9, 9, 0, 0, 0}};
    assignInstantDpi(entry, 1200);
    // 1200 is 0x04B0, stored low byte first as 0xB0, 0x04 in the first two parameter bytes; the
    // remaining old parameter bytes, 9 and zeros, follow unchanged.
    const std::array<BYTE, 8> bytes{0x01, 0x09, 0xB0, 0x04, 9, 0, 0, 0};
    EXPECT_EQ(entry.encode(), bytes);
    // 70000 is held to INSTANT_DPI_MAX; its low 16 bits alone would be 4464.
    assignInstantDpi(entry, 70000); // never the low 16 bits of a huge value
    EXPECT_EQ(instantDpiStored(entry), INSTANT_DPI_MAX);
}

struct TextCase {
    const char* text;
    UINT value;
};

TEST(InstantDpiInput, TypedTextIsBroughtIntoTheRange) {
    // Empty text, text without leading digits and values below 100 become 400; values above 4000
    // become 4000, even past the range of an unsigned int; trailing letters are ignored and
    // surrounding blanks trimmed.
    const TextCase cases[] = {
        {"", 400},       {"abc", 400},          {"50", 400},     {"99", 400},
        {"100", 100},    {"1200", 1200},        {"4000", 4000},  {"4001", 4000},
        {"65736", 4000}, {"99999999999", 4000}, {"1500x", 1500}, {" 800 ", 800},
    };
    for (const TextCase& each : cases)
        EXPECT_EQ(instantDpiFromText(QString::fromLatin1(each.text)), each.value) << each.text;
}

TEST(InstantDpiInput, StoredValueOpensThePopupInRange) {
    // A stored value below 100 opens at 400 and one above 4000 opens at 4000.
    const std::pair<UINT, UINT> cases[] = {{0, 400},     {99, 400},    {100, 100},
                                           {2500, 2500}, {4000, 4000}, {65535, 4000}};
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(instantDpiShownValue(stored), shown) << stored;
}

// With two macros, indices 3 and 7 lie beyond the list and index 1 does not.
TEST(DanglingMacros, OnlyMacrosBeyondTheListAreReleasedAndKeepTheirBytes) {
    MouseSettings edited;
    edited.ButtonMap[MB_RIGHT] = {BME_CUSTOM | BME_CHECK, BF_MACRO, {3, 0, 0, 0, 0, 0}};
    edited.ButtonMap[MB_BACK] = {BME_CUSTOM, BF_MACRO, {1, 0, 0, 0, 0, 0}};
    edited.ButtonMap[MB_MIDDLE] = {0, BF_MACRO, {7, 0, 0, 0, 0, 0}};
    // Index 3 loses BME_CUSTOM but keeps BME_CHECK and its bytes; the middle entry has no flags to
    // clear, so only one entry changes and the call returns true.
    EXPECT_TRUE(releaseDanglingMacros(edited, 2));
    EXPECT_EQ(edited.ButtonMap[MB_RIGHT], (ButtonMapEntry{BME_CHECK, BF_MACRO, {3, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(edited.ButtonMap[MB_BACK].flags, BME_CUSTOM);
    // A second pass finds nothing left to release and returns false.
    EXPECT_FALSE(releaseDanglingMacros(edited, 2));
}

TEST(PageButtons, NineButtonsCoverEverySlotOnce) {
    std::array<int, MOUSE_BUTTON_COUNT> seen{};
    // Counting each slot shows that every slot is reached exactly once across the buttons.
    for (const PageButton& button : pageButtons())
        ++seen[static_cast<std::size_t>(button.slot)];
    for (int count : seen)
        EXPECT_EQ(count, 1);
    EXPECT_EQ(pageButtons()[7].slot, MB_MIDDLE);
    EXPECT_EQ(pageButtons()[2].slot, MB_FORWARD);
}

} // namespace

namespace {

// BF_DPI_UP alone has its own caption; every other code gives the common caption, so the common
// caption of BF_MACRO must be "MACRO".
TEST(JostrelStatusCaption, DpiUpIsNamedDpiAndEveryOtherCodeAsEverywhere) {
    EXPECT_EQ(jostrelStatusCaption(BF_DPI_UP), QStringLiteral("DPI"));
    for (const BYTE code : std::array<BYTE, 5>{BF_DISABLE, BF_DPI_DOWN, BF_MACRO, BF_MACRO_STOP, 24})
        EXPECT_EQ(jostrelStatusCaption(code), GetButtonFunctionCaption(code)) << int(code);
    EXPECT_EQ(jostrelStatusCaption(BF_MACRO), QStringLiteral("MACRO"));
}

} // namespace
