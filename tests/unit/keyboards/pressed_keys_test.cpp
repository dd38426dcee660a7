#include "keyboards/pressed_keys.h"

#include <gtest/gtest.h>

namespace {

// Usage 0x04 is "A", 0x05 "B"; 0x99 has no name.
QString nameOf(std::uint32_t usage) {
    switch (usage) {
    case 0x04:
        return QStringLiteral("A");
    case 0x05:
        return QStringLiteral("B");
    default:
        return {};
    }
}

struct StripCase {
    std::vector<std::uint32_t> usages;
    MouseButtonsHeld mouse;
    const char* text;
    bool shown;
};

TEST(PressedKeysText, KeysThenMouseButtons) {
    const StripCase cases[] = {
        {{}, {}, "", false},
        {{}, {true, false, true}, "M-L +  M-R", true},
        {{}, {false, true, false}, "M-M", true},
        {{0x04, 0x05}, {}, "A + B", true},
        {{0x04}, {true, false, false}, "A +  M-L", true},
        // The high bits of a usage are not part of its name.
        {{0x0704}, {}, "A", true},
        // A key without a name still takes its place.
        {{0x99, 0x04}, {}, "A", true},
        {{0x04, 0x99}, {}, "A + ", true},
        {{0x99}, {}, "", true},
    };
    for (const StripCase& one : cases) {
        const PressedKeysText built = BuildPressedKeysText(one.usages, one.mouse, nameOf);
        EXPECT_EQ(built.text, QString::fromLatin1(one.text)) << one.text;
        EXPECT_EQ(built.shown, one.shown) << one.text;
    }
}

TEST(PressedKeys, SixKeysInTheirOrderWithoutRepeats) {
    PressedKeys keys;
    for (std::uint32_t usage = 1; usage <= 6; ++usage)
        EXPECT_TRUE(keys.KeyDown(usage));
    EXPECT_TRUE(keys.KeyUp(2));
    EXPECT_TRUE(keys.KeyDown(3)); // a repeat: no second entry, but the strip is rebuilt
    EXPECT_TRUE(keys.KeyDown(7));
    EXPECT_FALSE(keys.KeyDown(8)); // the seventh
    EXPECT_EQ(keys.Usages(), (std::vector<std::uint32_t>{1, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(keys.KeyUp(8)); // never listed: rebuilt all the same
    EXPECT_EQ(keys.Usages().size(), 6U);
}

} // namespace
