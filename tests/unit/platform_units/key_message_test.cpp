/*
 * Tests how Linux key codes and Qt key events become window key messages: the message type, the
 * virtual key and the key data word. The key data follows the Win32 layout. The repeat count is in
 * the low 16 bits and the scan code in bits 16 to 23. Bit 24 marks an extended key, bit 29 Alt
 * held, bit 30 a key that was already down, and bit 31 a release.
 */
#include "platform/key_message.h"
#include "platform/virtual_keys.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Linux key codes.
constexpr int kEnter = 28, kLeftCtrl = 29, kLeftShift = 42, kRightShift = 54, kLeftAlt = 56, kF10 = 68,
              kNumLock = 69, kKeypad7 = 71, kA = 30, kKeypadEnter = 96, kRightAlt = 100, kHome = 102,
              kPause = 119;

// One row holds a Linux key, the NumLock state, the flags passed to makeKeyMessage, and the
// expected message, virtual key and key data.
struct MessageCase {
    int linuxKey;
    bool numLockOn;
    bool down;
    bool autoRepeat;
    bool alt;
    bool control;
    std::uint32_t message;
    std::uint32_t virtualKey;
    std::uint32_t keyData;
};

class KeyMessageData : public testing::TestWithParam<MessageCase> {};

TEST_P(KeyMessageData, AsAWindowReceivesIt) {
    const MessageCase& c = GetParam();
    const auto key = translateLinuxKey(c.linuxKey, c.numLockOn);
    ASSERT_TRUE(key);
    // Every row uses a repeat count of 1, which is the 0x0001 at the end of each expected key
    // data.
    const KeyMessage message = makeKeyMessage(*key, c.down, c.autoRepeat, 1, c.alt, c.control);
    EXPECT_EQ(message.message, c.message);
    EXPECT_EQ(message.virtualKey, c.virtualKey);
    EXPECT_EQ(message.keyData, c.keyData) << std::hex << message.keyData;
}

// 2752513 is 0x002A0001: scan code 0x2A, equal to the Linux code 42, with a count of 1. Keypad
// Enter, right Alt, NumLock and Home add 0x01000000, while keypad 7 with NumLock off reads as
// VK_HOME without that bit. Alt without Control gives the system messages and 0x20000000, and Alt
// with Control gives WM_KEYDOWN without that bit. F10 alone, and a left Alt release, are system
// messages as well.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyMessageData,
    testing::Values(
        MessageCase{kLeftShift, true, true, false, false, false, WM_KEYDOWN, VK_SHIFT, 2752513},
        MessageCase{kLeftShift, true, true, true, false, false, WM_KEYDOWN, VK_SHIFT, 0x402A0001},
        MessageCase{kLeftShift, true, false, false, false, false, WM_KEYUP, VK_SHIFT, 0xC02A0001},
        MessageCase{kRightShift, true, true, false, false, false, WM_KEYDOWN, VK_SHIFT, 0x00360001},
        MessageCase{kKeypadEnter, true, false, false, false, false, WM_KEYUP, VK_RETURN, 0xC11C0001},
        MessageCase{kEnter, true, false, false, false, false, WM_KEYUP, VK_RETURN, 0xC01C0001},
        MessageCase{kLeftAlt, true, true, false, true, false, WM_SYSKEYDOWN, VK_MENU, 0x20380001},
        MessageCase{kLeftAlt, true, false, false, false, false, WM_SYSKEYUP, VK_MENU, 0xC0380001},
        MessageCase{kRightAlt, true, true, false, true, false, WM_SYSKEYDOWN, VK_MENU, 0x21380001},
        MessageCase{kA, true, true, false, true, false, WM_SYSKEYDOWN, 'A', 0x201E0001},
        MessageCase{kA, true, true, false, true, true, WM_KEYDOWN, 'A', 0x001E0001},
        MessageCase{kLeftCtrl, true, true, false, false, true, WM_KEYDOWN, VK_CONTROL, 0x001D0001},
        MessageCase{kF10, true, true, false, false, false, WM_SYSKEYDOWN, VK_F10, 0x00440001},
        MessageCase{kPause, true, true, false, false, false, WM_KEYDOWN, VK_PAUSE, 0x00450001},
        MessageCase{kNumLock, true, true, false, false, false, WM_KEYDOWN, VK_NUMLOCK, 0x01450001},
        MessageCase{kHome, true, true, false, false, false, WM_KEYDOWN, VK_HOME, 0x01470001},
        MessageCase{kKeypad7, false, true, false, false, false, WM_KEYDOWN, VK_HOME, 0x00470001}));

// The repeat count is the given one only on an auto-repeated press, capped at 0xFFFF for 70000. A
// first press and a release carry 1, even when 0 or 3 is passed.
TEST(KeyMessageData, RepeatCountOfKeyDownsOnly) {
    const auto a = translateLinuxKey(kA);
    ASSERT_TRUE(a);
    EXPECT_EQ(makeKeyMessage(*a, true, true, 3, false, false).keyData & KEYDATA_REPEAT_MASK, 3u);
    EXPECT_EQ(makeKeyMessage(*a, true, false, 0, false, false).keyData & KEYDATA_REPEAT_MASK, 1u);
    EXPECT_EQ(makeKeyMessage(*a, true, true, 70000, false, false).keyData & KEYDATA_REPEAT_MASK, 0xFFFFu);
    EXPECT_EQ(makeKeyMessage(*a, false, false, 3, false, false).keyData & KEYDATA_REPEAT_MASK, 1u);
}

// Events without native codes, as the offscreen platform and synthesised input give them.
struct EventCase {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    std::uint32_t message;
    std::uint32_t virtualKey;
    std::uint32_t keyData;
};

class KeyEventMessage : public testing::TestWithParam<EventCase> {};

TEST_P(KeyEventMessage, FromTheQtKey) {
    const EventCase& c = GetParam();
    // With empty text and no native codes, the Qt key and KeypadModifier are the only source of
    // the virtual key and scan code.
    const QKeyEvent event(c.type, c.key, c.modifiers, QString(), c.autoRepeat);
    const auto message = keyMessageFromEvent(event);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, c.message);
    EXPECT_EQ(message->virtualKey, c.virtualKey);
    EXPECT_EQ(message->keyData, c.keyData) << std::hex << message->keyData;
}

// KeypadModifier decides the extended bit: keypad Enter gets it and Return does not, while keypad
// Home loses it and plain Home keeps it. Keypad 7 maps to VK_NUMPAD7 with the same scan code 0x47
// as keypad Home.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyEventMessage,
    testing::Values(
        EventCase{QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier, false, WM_KEYUP, VK_RETURN,
                  0xC11C0001},
        EventCase{QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false, WM_KEYUP, VK_RETURN, 0xC01C0001},
        EventCase{QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, true, WM_KEYDOWN, 'A', 0x401E0001},
        EventCase{QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, false, WM_SYSKEYDOWN, 'X', 0x202D0001},
        EventCase{QEvent::KeyPress, Qt::Key_Home, Qt::KeypadModifier, false, WM_KEYDOWN, VK_HOME, 0x00470001},
        EventCase{QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, false, WM_KEYDOWN, VK_NUMPAD7, 0x00470001},
        EventCase{QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier, false, WM_KEYDOWN, VK_HOME, 0x01470001}));

// Neither event gives a message: one is a release flagged as auto-repeat, the other a key with no
// mapping.
TEST(KeyEventMessage, NoneForAnAutoRepeatReleaseOrAnUnknownKey) {
    const QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(), true);
    EXPECT_FALSE(keyMessageFromEvent(repeatRelease));
    const QKeyEvent unknown(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    EXPECT_FALSE(keyMessageFromEvent(unknown));
}

} // namespace
