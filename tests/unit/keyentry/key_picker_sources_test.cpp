/*
 * Checks that every picker key with a physical key is reached from translated Linux keys. It also
 * checks that both replaceable sources, the layout language and the raw-key usage, fall back to
 * their platform defaults when reset with an empty function.
 */
#include "keyentry/key_picker_sources.h"
#include "keyentry/remap_target.h"
#include "platform/key_translation.h"
#include "platform/keyboard_layout.h"
#include "platform/raw_input.h"

#include <set>

#include <gtest/gtest.h>

namespace {

// Every key of the picker's picture that has a physical key is reached from what the
// program's raw input makes of a Linux key.
TEST(KeyPickerSources, EveryPhysicalKeyOfThePickerIsReachable) {
    std::set<int> reached;
    for (int linuxKey = 1; linuxKey < 256; ++linuxKey) {
        // Both Num Lock states are tried because a code may translate differently in each; codes
        // with no translation are skipped.
        for (const bool numLock : {true, false}) {
            const auto key = translateLinuxKey(linuxKey, numLock);
            if (key)
                reached.insert(KeyPickerUsageOfRawKey(key->virtualKey, key->makeCode, key->prefixFlags));
        }
    }
    for (const RemapTargetKey& key : RemapTargetKeys) {
        // Usage 0 marks a picker key with no physical key, which no raw record can reach.
        if (key.usage != 0) {
            EXPECT_TRUE(reached.count(key.usage)) << key.name << " " << int(key.usage);
        }
    }
}

TEST(KeyPickerSources, DefaultsAndReplacements) {
    EXPECT_EQ(KeyPickerLayoutLanguage(), platform::activeKeyboardLayoutLangId());
    SetKeyPickerLayoutLanguageSource([] { return LANGID{0x041D}; });
    EXPECT_EQ(KeyPickerLayoutLanguage(), 0x041D);
    SetKeyPickerLayoutLanguageSource({});
    EXPECT_EQ(KeyPickerLayoutLanguage(), platform::activeKeyboardLayoutLangId());

    EXPECT_EQ(KeyPickerUsageOfRawKey('A', 0x1E, 0), 0x04);
    SetKeyPickerRawKeyUsageSource(
        [](std::uint16_t vk, std::uint16_t, std::uint16_t) { return vk == 'A' ? 0x05 : 0; });
    EXPECT_EQ(KeyPickerUsageOfRawKey('A', 0x1E, 0), 0x05);
    SetKeyPickerRawKeyUsageSource({});
    EXPECT_EQ(KeyPickerUsageOfRawKey('A', 0x1E, 0), 0x04);
}

} // namespace
