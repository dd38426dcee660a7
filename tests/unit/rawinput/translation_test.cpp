/*
 * Checks translateLinuxKey, which maps a Linux input key code to a scan code, an E0 or E1 prefix
 * flag and a Windows virtual key. It also checks the Qt-key fallback linuxKeyFromQtKey,
 * makeKeyRecord's choice of message and flags, and rawKeyBytes. The Qt fallback returns 0 for an
 * unknown key, and translateLinuxKey gives no translation for 0.
 */
#include "platform/key_translation.h"
#include "platform/virtual_keys.h"

#include <Qt>
#include <gtest/gtest.h>

namespace {

TEST(KeyTranslation, LinuxKeysGiveScanCodePrefixAndVirtualKey) {
    struct Case {
        const char* name;
        int linuxKey;
        std::uint16_t makeCode;
        std::uint16_t prefix;
        std::uint8_t virtualKey;
    };
    // Right Ctrl, keypad Enter and keypad slash reuse the make code of their main-block twins and
    // differ only by E0; right Ctrl and right Alt get the generic VK_CONTROL and VK_MENU.
    const Case cases[] = {
        {"A", 30, 0x1E, 0, 'A'},
        {"left Ctrl", 29, 0x1D, 0, VK_CONTROL},
        {"right Ctrl", 97, 0x1D, RI_KEY_E0, VK_CONTROL},
        {"Enter", 28, 0x1C, 0, VK_RETURN},
        {"keypad Enter", 96, 0x1C, RI_KEY_E0, VK_RETURN},
        {"slash", 53, 0x35, 0, VK_OEM_2},
        {"keypad /", 98, 0x35, RI_KEY_E0, VK_DIVIDE},
        {"Pause", 119, 0x1D, RI_KEY_E1, VK_PAUSE},
        {"Num Lock", 69, 0x45, 0, VK_NUMLOCK},
        {"right Shift", 54, 0x36, 0, VK_SHIFT},
        {"right Alt", 100, 0x38, RI_KEY_E0, VK_MENU},
        {"Print Screen", 99, 0x37, RI_KEY_E0, VK_SNAPSHOT},
        {"Delete", 111, 0x53, RI_KEY_E0, VK_DELETE},
        {"F12", 88, 0x58, 0, VK_F12},
        {"left Win", 125, 0x5B, RI_KEY_E0, VK_LWIN},
        {"ISO key", 86, 0x56, 0, VK_OEM_102},
    };
    for (const Case& c : cases) {
        const auto key = translateLinuxKey(c.linuxKey);
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(key->makeCode, c.makeCode) << c.name;
        EXPECT_EQ(key->prefixFlags, c.prefix) << c.name;
        EXPECT_EQ(key->virtualKey, c.virtualKey) << c.name;
    }
}

TEST(KeyTranslation, KeypadFollowsNumLock) {
    // The second argument is the Num Lock state: keypad 7 (71) is VK_NUMPAD7 with it on and
    // VK_HOME with it off.
    EXPECT_EQ(translateLinuxKey(71, true)->virtualKey, VK_NUMPAD7);
    EXPECT_EQ(translateLinuxKey(71, false)->virtualKey, VK_HOME);
    EXPECT_EQ(translateLinuxKey(71, false)->makeCode, 0x47);
    EXPECT_EQ(translateLinuxKey(71, false)->prefixFlags, 0); // the keypad Home has no E0
    EXPECT_EQ(translateLinuxKey(83, false)->virtualKey, VK_DELETE);
    // Keypad minus (74) stays VK_SUBTRACT even with Num Lock off.
    EXPECT_EQ(translateLinuxKey(74, false)->virtualKey, VK_SUBTRACT);
}

TEST(KeyTranslation, UnknownKeysHaveNoTranslation) {
    // Codes outside the table, including 0 and negative ones, give an empty optional.
    for (int code : {0, -1, 84, 240, 256, 100000})
        EXPECT_FALSE(translateLinuxKey(code).has_value()) << code;
}

TEST(KeyTranslation, QtKeysForEventsWithoutScanCode) {
    EXPECT_EQ(linuxKeyFromQtKey(Qt::Key_A, false), 30);
    EXPECT_EQ(linuxKeyFromQtKey(Qt::Key_Z, false), 44);
    EXPECT_EQ(linuxKeyFromQtKey(Qt::Key_0, false), 11);
    // The keypad flag picks the keypad code: Key_0 is 11 on the main row and 82 on the keypad.
    EXPECT_EQ(linuxKeyFromQtKey(Qt::Key_0, true), 82);
    EXPECT_EQ(linuxKeyFromQtKey(Qt::Key_Enter, true), 96);
    EXPECT_EQ(linuxKeyFromQtKey(Qt::Key_Slash, true), 98);
    EXPECT_EQ(linuxKeyFromQtKey(Qt::Key_Pause, false), 119);
    EXPECT_EQ(linuxKeyFromQtKey(Qt::Key_F11, false), 87);
    // An unknown Qt key gives 0, which translateLinuxKey rejects.
    EXPECT_EQ(linuxKeyFromQtKey(Qt::Key_unknown, false), 0);
}

TEST(KeyTranslation, RecordMessageAndFlags) {
    const KeyTranslation a = *translateLinuxKey(30);
    // The arguments after the key are pressed, Alt held and Ctrl held, as the Alt+A and Ctrl+Alt+A
    // cases show.
    const RAWKEYBOARD down = makeKeyRecord(a, true, false, false);
    EXPECT_EQ(down.Message, WM_KEYDOWN);
    EXPECT_EQ(down.Flags, RI_KEY_MAKE);
    EXPECT_EQ(makeKeyRecord(a, false, false, false).Message, WM_KEYUP);
    EXPECT_EQ(makeKeyRecord(a, false, false, false).Flags, RI_KEY_BREAK);
    EXPECT_EQ(makeKeyRecord(a, true, true, false).Message, WM_SYSKEYDOWN); // Alt+A
    EXPECT_EQ(makeKeyRecord(a, true, true, true).Message, WM_KEYDOWN);     // Ctrl+Alt+A
    EXPECT_EQ(makeKeyRecord(*translateLinuxKey(56), true, true, false).Message, WM_SYSKEYDOWN);
    // F10 uses the system messages even without Alt.
    EXPECT_EQ(makeKeyRecord(*translateLinuxKey(68), false, false, false).Message, WM_SYSKEYUP); // F10

    const RAWKEYBOARD rightCtrlUp = makeKeyRecord(*translateLinuxKey(97), false, false, true);
    // Prefix and break flags combine; a Pause press carries E1 alone, since the make flag is zero.
    EXPECT_EQ(rightCtrlUp.Flags, RI_KEY_E0 | RI_KEY_BREAK);
    EXPECT_EQ(makeKeyRecord(*translateLinuxKey(119), true, false, false).Flags, RI_KEY_E1);
}

TEST(KeyTranslation, KeyBytesOfARecord) {
    RAWKEYBOARD record;
    // Values wider than a byte are cut to their low byte: 0x1A5 becomes 0xA5 and 0x11E becomes
    // 0x1E, and WM_SYSKEYDOWN counts as a press.
    record.VKey = 0x1A5;
    record.MakeCode = 0x11E;
    record.Message = WM_SYSKEYDOWN;
    RawKeyBytes bytes = rawKeyBytes(record);
    EXPECT_EQ(bytes.virtualKey, 0xA5);
    EXPECT_EQ(bytes.down, 1);
    EXPECT_EQ(bytes.makeCode, 0x1E);
    record.Message = 0x0102; // not a key message
    bytes = rawKeyBytes(record);
    // A non-key message zeroes both the virtual key and the press flag.
    EXPECT_EQ(bytes.virtualKey, 0);
    EXPECT_EQ(bytes.down, 0);
}

} // namespace
