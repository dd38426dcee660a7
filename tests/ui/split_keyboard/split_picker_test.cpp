/*
 * Drives the split-keyboard key picker through key clicks, physical key codes and Qt key events,
 * and checks which key controls end up checked, the bits in m_TargetKeys and the counted keys in
 * m_nKeyCount. The SplitPicker fixture builds one dialog per test with open(), which sets the
 * layout code before Create, shows the dialog and settles the event queue. Every helper that
 * changes the picker settles the queue again, so each check sees the picker's state after all the
 * work the input queued. Parameterised suites cover a table of virtual keys and two layouts.
 */
#include "controls/ui/gdip_button.h"
#include "keyboards/split_key_table.h"
#include "keyboards/ui/split_keyboard.h"
#include "platform/virtual_keys.h"
#include "support/scripted_prompts.h"

#include <memory>
#include <ostream>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Indexes into the picker's key controls, passed to KeyControl and SplitKeyBitOf.
constexpr std::size_t kKeyA = 50;
constexpr std::size_t kKey7 = 27;
constexpr std::size_t kKey8 = 28;

// Four rounds let events posted while earlier ones are handled be delivered as well, before a test
// reads the picker's state.
void settle() {
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Holds one picker per test; a test that builds its own dialog on the stack leaves m_picker unset,
// and then picker(), checked() and bit() must not be used.
class SplitPicker : public ::testing::Test {
protected:
    // The layout code is set before Create because the keys shown and the bits they map to follow
    // the layout the dialog is created with.
    CSplitKeyboard& open(int layoutCode = SPLIT_LAYOUT_ISO) {
        m_picker = std::make_unique<CSplitKeyboard>(nullptr);
        m_picker->m_nLayoutCode = layoutCode;
        m_picker->Create(CSplitKeyboard::IDD, nullptr);
        m_picker->show();
        settle();
        return *m_picker;
    }
    CSplitKeyboard& picker() { return *m_picker; }

    bool checked(std::size_t key) const { return m_picker->KeyControl(key)->GetCheck() != 0; }
    // The same key index can map to a different bit under another layout; for example the
    // backslash key maps to byte 11, mask 0x40 under ISO and to byte 12, mask 0x80 under layout
    // 104.
    bool bit(std::size_t key) const {
        return HasKeyBit(m_picker->m_TargetKeys, SplitKeyBitOf(key, m_picker->m_nLayoutCode));
    }
    // Calls the picker's key handler directly, so keyData reaches it exactly as given; bit 30
    // marks an auto-repeated key in the table below.
    void press(unsigned virtualKey, std::uint32_t keyData = 1) {
        m_picker->OnPhysicalKey(virtualKey, keyData);
        settle();
    }
    void clickKey(std::size_t key) {
        QTest::mouseClick(m_picker->KeyControl(key), Qt::LeftButton);
        settle();
    }

    // Declared before m_picker, so it is destroyed after it and stays in place for as long as the
    // picker exists.
    testsupport::ScopedScriptedPrompts prompts;

private:
    std::unique_ptr<CSplitKeyboard> m_picker;
};

TEST_F(SplitPicker, OpensWithEveryKeyDeselected) {
    CSplitKeyboard& dialog = open();
    for (std::size_t i = 0; i < SPLIT_KEY_COUNT; ++i)
        EXPECT_FALSE(checked(i)) << i;
    EXPECT_EQ(dialog.m_nKeyCount, 0);
    EXPECT_EQ(dialog.size(), QSize(1133, 454));
    EXPECT_EQ(dialog.OkButton().geometry(), QRect(502, 418, 63, 24));
    EXPECT_EQ(dialog.CloseButton().geometry(), QRect(1106, 19, 14, 14));
    // The page's place less the picker's missing left column.
    EXPECT_EQ(dialog.KeyControl(SPLIT_BACKSLASH_KEY)->geometry(), QRect(930, 214, 38, 43));
    EXPECT_EQ(dialog.KeyControl(61)->geometry(), QRect(974, 159, 59, 97));
    EXPECT_EQ(dialog.KeyControl(63)->geometry(), QRect(116, 267, 53, 43));
    EXPECT_FALSE(dialog.KeyControl(1)->isEnabled());
}

// Built without open(), so it is moved before Create; Create takes the picture's size but keeps
// the position it was given.
TEST_F(SplitPicker, TakesItsPictureSizeWithoutMoving) {
    CSplitKeyboard dialog(nullptr);
    dialog.move(40, 30);
    dialog.Create(CSplitKeyboard::IDD, nullptr);
    EXPECT_EQ(dialog.pos(), QPoint(40, 30));
    EXPECT_EQ(dialog.size(), QSize(1133, 454));
}

TEST_F(SplitPicker, ClickingAKeyTwiceLeavesNothingSelected) {
    CSplitKeyboard& dialog = open();
    clickKey(kKeyA);
    EXPECT_TRUE(bit(kKeyA));
    EXPECT_EQ(dialog.m_nKeyCount, 1);
    clickKey(kKeyA);
    EXPECT_EQ(dialog.m_TargetKeys, SplitKeyBitmap{});
    EXPECT_EQ(dialog.m_nKeyCount, 0);
}

// Fn sets bit 0x01 in byte 5, yet m_nKeyCount does not count it.
TEST_F(SplitPicker, FnAloneIsNotCounted) {
    CSplitKeyboard& dialog = open();
    clickKey(SPLIT_FN_KEY);
    SplitKeyBitmap fnOnly{};
    fnOnly[5] = 0x01;
    EXPECT_EQ(dialog.m_TargetKeys, fnOnly);
    EXPECT_EQ(dialog.m_nKeyCount, 0);
}

// Keypad 7 on the computer's keyboard, as the window system delivers it.
TEST_F(SplitPicker, KeypadSevenSelectsSevenWithFn) {
    CSplitKeyboard& dialog = open();
    QTest::keyClick(&dialog, Qt::Key_7, Qt::KeypadModifier);
    settle();
    EXPECT_TRUE(checked(kKey7));
    EXPECT_TRUE(checked(SPLIT_FN_KEY));
    EXPECT_EQ(dialog.m_TargetKeys[9], 0x01);
    EXPECT_EQ(dialog.m_TargetKeys[5], 0x01);
    EXPECT_EQ(dialog.m_nKeyCount, 1);

    QTest::keyClick(&dialog, Qt::Key_7, Qt::KeypadModifier);
    settle();
    EXPECT_FALSE(checked(kKey7));
    EXPECT_FALSE(checked(SPLIT_FN_KEY));
    EXPECT_EQ(dialog.m_TargetKeys, SplitKeyBitmap{});
    EXPECT_EQ(dialog.m_nKeyCount, 0);
}

// Fn is tied to the last keypad key pressed: keypad 8 stays checked, but once keypad 7 is
// deselected, Fn is cleared as well.
TEST_F(SplitPicker, FnFollowsTheLastKeypadKey) {
    CSplitKeyboard& dialog = open();
    press(VK_NUMPAD8);
    press(VK_NUMPAD7);
    press(VK_NUMPAD7);
    EXPECT_TRUE(checked(kKey8));
    EXPECT_FALSE(checked(kKey7));
    EXPECT_FALSE(checked(SPLIT_FN_KEY));
    EXPECT_EQ(dialog.m_nKeyCount, 1);
}

// One table row: the virtual key and key data fed to press(), the key index expected to be
// checked, and whether Fn is expected alongside it.
struct KeyCase {
    unsigned virtualKey;
    std::uint32_t keyData;
    std::size_t key;
    bool withFn;
};

// Lets gtest print a row as its virtual key and key index when a case fails.
void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << "vk " << keyCase.virtualKey << " key " << keyCase.key;
}

class SplitPickerKeys : public SplitPicker, public ::testing::WithParamInterface<KeyCase> {};

// Exactly the expected key, plus Fn when the row asks for it, is checked, and the count is 1
// either way, because Fn is never counted.
TEST_P(SplitPickerKeys, AVirtualKeySelectsItsKey) {
    CSplitKeyboard& dialog = open();
    press(GetParam().virtualKey, GetParam().keyData);
    for (std::size_t i = 0; i < SPLIT_KEY_COUNT; ++i) {
        const bool expected = i == GetParam().key || (GetParam().withFn && i == SPLIT_FN_KEY);
        EXPECT_EQ(checked(i), expected) << "key " << i;
    }
    EXPECT_EQ(dialog.m_nKeyCount, 1);
}

// VK_SUBTRACT selects key 30, the same key as '0', but together with Fn.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitPickerKeys,
    ::testing::Values(KeyCase{VK_PAUSE, 1, 37, true}, KeyCase{VK_NUMLOCK, 1, 35, true},
                      KeyCase{VK_SCROLL, 1, 36, true}, KeyCase{VK_SHIFT, 2752513, 63, false},
                      // An auto-repeated left Shift counts as the right one.
                      KeyCase{VK_SHIFT, 2752513 | (1u << 30), 75, false}, KeyCase{VK_CONTROL, 1, 77, false},
                      KeyCase{VK_MENU, 1, 79, false}, KeyCase{VK_HANGUL, 1, 82, false},
                      KeyCase{VK_HANJA, 1, 84, false}, KeyCase{VK_RETURN, 1, 61, false},
                      KeyCase{VK_ESCAPE, 1, 5, false}, KeyCase{VK_F1, 1, 6, false},
                      KeyCase{VK_F12, 1, 17, false}, KeyCase{'A', 1, kKeyA, false},
                      KeyCase{'0', 1, 30, false}, KeyCase{VK_SUBTRACT, 1, 30, true},
                      KeyCase{VK_OEM_5, 1, SPLIT_BACKSLASH_KEY, false}, KeyCase{VK_OEM_3, 1, 20, false},
                      KeyCase{VK_NUMPAD0, 1, 70, true}, KeyCase{VK_DIVIDE, 1, 71, true}));

// Keys with no entry in the key table change neither the bitmap nor the count.
TEST_F(SplitPicker, KeysOutsideTheTableSelectNothing) {
    CSplitKeyboard& dialog = open();
    for (const unsigned virtualKey : {VK_RWIN, VK_DECIMAL, VK_SNAPSHOT})
        press(virtualKey);
    EXPECT_EQ(dialog.m_TargetKeys, SplitKeyBitmap{});
    EXPECT_EQ(dialog.m_nKeyCount, 0);
}

// These keys reach the dialog as key events, yet the dialog neither closes nor ends; each one only
// selects its key, which gives a count of 4.
TEST_F(SplitPicker, EnterEscapeAndSpaceOnlySelectTheirKeys) {
    CSplitKeyboard& dialog = open();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_F1})
        QTest::keyClick(&dialog, key);
    settle();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_EQ(dialog.m_nKeyCount, 4);
}

// A layout under test, the bit its backslash key sets, and how many keys can be selected in it.
struct LayoutCase {
    int layoutCode;
    SplitKeyBit backslash;
    int selectable;
};

class SplitPickerLayouts : public SplitPicker, public ::testing::WithParamInterface<LayoutCase> {};

// The backslash key is clicked twice so that it starts deselected again; the loop then clicks
// every visible, enabled key from index 1 upward.
TEST_P(SplitPickerLayouts, TheBackslashBitAndTheKeysFollowTheLayout) {
    CSplitKeyboard& dialog = open(GetParam().layoutCode);
    clickKey(SPLIT_BACKSLASH_KEY);
    EXPECT_TRUE(HasKeyBit(dialog.m_TargetKeys, GetParam().backslash));
    clickKey(SPLIT_BACKSLASH_KEY);

    // Every key that can be picked at once, without a message.
    for (std::size_t i = 1; i < SPLIT_KEY_COUNT; ++i) {
        if (dialog.KeyControl(i)->isVisible() && dialog.KeyControl(i)->isEnabled())
            clickKey(i);
    }
    EXPECT_EQ(dialog.m_nKeyCount, GetParam().selectable);
    EXPECT_EQ(dialog.KeyControl(SPLIT_ISO_EXTRA_KEY)->isVisible(), GetParam().layoutCode == SPLIT_LAYOUT_ISO);
}

// Layout 104 has one selectable key fewer than ISO, and its ISO extra key is hidden.
INSTANTIATE_TEST_SUITE_P(Layouts, SplitPickerLayouts,
                         ::testing::Values(LayoutCase{SPLIT_LAYOUT_ISO, {11, 0x40}, 86},
                                           LayoutCase{104, {12, 0x80}, 85}));

// The close button ends the dialog with IDCANCEL rather than just hiding it.
TEST_F(SplitPicker, TheCloseButtonCancels) {
    CSplitKeyboard& dialog = open();
    QTest::mouseClick(&dialog.CloseButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.Result(), static_cast<int>(IDCANCEL));
}

// Saves an image of the picker, with keypad 7, Fn and A selected, into the folder named by
// TOLVARN_SCREENSHOT_DIR; the test fails if the file cannot be written.
TEST_F(SplitPicker, ScreenshotWithSomeKeysSelected) {
    CSplitKeyboard& dialog = open();
    press(VK_NUMPAD7);
    press('A');
    const QImage shot = dialog.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1133, 454));
    const QString path =
        QDir(QStringLiteral(TOLVARN_SCREENSHOT_DIR)).filePath(QStringLiteral("split_picker.png"));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
}

} // namespace
