#include "keyentry/key_picker_sources.h"
#include "keyentry/raw_key_usage.h"
#include "keyentry/remap_target.h"
#include "platform/key_translation.h"
#include "platform/language.h"
#include "platform/raw_input.h"

#include <set>

#include <gtest/gtest.h>

namespace {

TEST(ScanCodeHidUsage, ThePrefixTellsTheTwinKeysApart) {
    struct Case {
        std::uint16_t makeCode;
        std::uint16_t flags;
        int usage;
    };
    const Case cases[] = {
        {0x1E, 0, 0x04},                        // A
        {0x1E, RI_KEY_BREAK, 0x04},             // its release
        {0x1C, 0, 0x28},                        // Enter
        {0x1C, RI_KEY_E0, 0x58},                // keypad Enter
        {0x1D, 0, 0xE0},                        // left Ctrl
        {0x1D, RI_KEY_E0 | RI_KEY_BREAK, 0xE4}, // right Ctrl, released
        {0x38, 0, 0xE2},                        // left Alt
        {0x38, RI_KEY_E0, 0xE6},                // right Alt
        {0x2A, 0, 0xE1},                        // left Shift
        {0x36, 0, 0xE5},                        // right Shift
        {0x35, 0, 0x38},                        // slash
        {0x35, RI_KEY_E0, 0x54},                // keypad slash
        {0x1D, RI_KEY_E1, 0x48},                // Pause
        {0x45, 0, 0x53},                        // Num Lock
        {0x47, 0, 0x5F},                        // keypad 7
        {0x47, RI_KEY_E0, 0x4A},                // Home
        {0x56, 0, 0x64},                        // the ISO key beside left Shift
        {0x5C, RI_KEY_E0, 0xE7},                // right Windows
        {0x58, 0, 0x45},                        // F12
        {0x59, 0, 0},                           // past the table
        {0x00, 0, 0},
        {0x1E, RI_KEY_E0, 0}, // no such key
        {0x45, RI_KEY_E1, 0},
        {0xFFFF, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanCodeHidUsage(c.makeCode, c.flags), c.usage) << std::hex << c.makeCode << " " << c.flags;
}

// Every key of the picker's picture that has a physical key is reached from what the
// program's raw input makes of a Linux key.
TEST(ScanCodeHidUsage, EveryPhysicalKeyOfThePickerIsReachable) {
    std::set<int> reached;
    for (int linuxKey = 1; linuxKey < 256; ++linuxKey) {
        for (const bool numLock : {true, false}) {
            const auto key = translateLinuxKey(linuxKey, numLock);
            if (key)
                reached.insert(ScanCodeHidUsage(key->makeCode, key->prefixFlags));
        }
    }
    for (const RemapTargetKey& key : RemapTargetKeys) {
        if (key.usage != 0) {
            EXPECT_TRUE(reached.count(key.usage)) << key.name << " " << int(key.usage);
        }
    }
}

TEST(KeyPickerSources, DefaultsAndReplacements) {
    EXPECT_EQ(KeyPickerLayoutLanguage(), platform::userDefaultLangId());
    SetKeyPickerLayoutLanguageSource([] { return LANGID{0x041D}; });
    EXPECT_EQ(KeyPickerLayoutLanguage(), 0x041D);
    SetKeyPickerLayoutLanguageSource({});
    EXPECT_EQ(KeyPickerLayoutLanguage(), platform::userDefaultLangId());

    EXPECT_EQ(KeyPickerUsageOfRawKey('A', 0x1E, 0), 0x04);
    SetKeyPickerRawKeyUsageSource(
        [](std::uint16_t vk, std::uint16_t, std::uint16_t) { return vk == 'A' ? 0x05 : 0; });
    EXPECT_EQ(KeyPickerUsageOfRawKey('A', 0x1E, 0), 0x05);
    SetKeyPickerRawKeyUsageSource({});
    EXPECT_EQ(KeyPickerUsageOfRawKey('A', 0x1E, 0), 0x04);
}

} // namespace
