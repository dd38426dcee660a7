/*
 * Checks the pressed-keys text shown by the two keypad windows, a CQuillet and a CNumPad, which
 * the fixture creates on one bench with scripted prompts. Keys reach the windows either through
 * KeyDown and KeyUp or as raw keyboard records. The text is read only after settle() has delivered
 * the posted events. Mouse buttons are written straight into the raw button state, and the text is
 * then rebuilt by an explicit call. Separate checks pin how virtual keys map to the usages of the
 * BLE NumPad page, and how keypad Enter is kept apart from main Enter.
 */
#include "device/device_watcher.h"
#include "e2e/firmware/firmware_fixture.h"
#include "keypads/keypad_pressed_keys.h"
#include "keypads/ui/num_pad.h"
#include "keypads/ui/quillet.h"
#include "keytables/key_names.h"
#include "support/scripted_prompts.h"

#include <memory>

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Runs everything already posted and then the rest of the event queue, so text that the windows
// update through queued events is in place before a test reads it.
void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class PressedKeysTest : public ::testing::Test {
protected:
    // Polls the device watcher once before the two windows are created, each with no parent.
    PressedKeysTest() {
        DeviceWatcher::Instance().Poll();
        quillet.Create(CQuillet::IDD, nullptr);
        numPad.Create(CNumPad::IDD, nullptr);
    }
    // The windows are destroyed here, before the members go. Members are destroyed in reverse
    // order, so numPad and quillet end before prompts and bench.
    ~PressedKeysTest() override {
        quillet.DestroyWindow();
        numPad.DestroyWindow();
    }

    firmwaretest::Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    CQuillet quillet{nullptr};
    CNumPad numPad{nullptr};
};

// Seven keys go down but only six are shown, in the order they were pressed, so G is left out.
// Releasing B frees a place, and pressing G again appends it after F rather than putting it where
// B was.
TEST_F(PressedKeysTest, SixKeysAtMostInTheOrderPressed) {
    for (UINT key : {'A', 'B', 'C', 'D', 'E', 'F', 'G'})
        quillet.KeyDown(key, 0);
    settle();
    EXPECT_EQ(quillet.PressedKeysText(), "A + B + C + D + E + F");
    quillet.KeyUp('B', 0);
    quillet.KeyDown('G', 0);
    settle();
    EXPECT_EQ(quillet.PressedKeysText(), "A + C + D + E + F + G");
}

// One row of the parameter table: whether key A is held, which mouse buttons are down, and the
// exact text expected.
struct ButtonsCase {
    bool key;
    bool left;
    bool middle;
    bool right;
    const char* text;
};

class PressedButtonsTest : public PressedKeysTest, public testing::WithParamInterface<ButtonsCase> {};

// The buttons are assigned after settle(), and UpdatePressedKeysText() rebuilds the text from
// them. The expected strings pin the separators exactly, including the double space after " + "
// before a button name that follows another entry.
TEST_P(PressedButtonsTest, MouseButtonsFollowTheKeys) {
    const ButtonsCase& held = GetParam();
    if (held.key)
        quillet.KeyDown('A', 0);
    settle();
    quillet.RawMouseButtons() = {held.left, held.middle, held.right};
    quillet.UpdatePressedKeysText();
    EXPECT_EQ(quillet.PressedKeysText(), held.text);
}

INSTANTIATE_TEST_SUITE_P(Held, PressedButtonsTest,
                         testing::Values(ButtonsCase{false, false, true, false, "M-M"},
                                         ButtonsCase{false, true, true, false, "M-L +  M-M"},
                                         ButtonsCase{false, false, false, false, ""},
                                         ButtonsCase{true, true, false, false, "A +  M-L"},
                                         ButtonsCase{true, false, false, true, "A +  M-R"}));

// The BLE NumPad page reads both Enter keys as Enter; the NumPad tells keypad Enter apart.
TEST_F(PressedKeysTest, KeypadEnterOnBothPages) {
    // The two make codes for VK 0x10 give different usages, so the two sides stay apart. A virtual
    // key with no usage on this page maps to 0.
    EXPECT_EQ(bleNumPadUsageOfVirtualKey(0x0D, 0x1C), 0x28);
    EXPECT_EQ(bleNumPadUsageOfVirtualKey(0x10, 0x2A), 0xE1);
    EXPECT_EQ(bleNumPadUsageOfVirtualKey(0x10, 0x36), 0xE5);
    EXPECT_EQ(bleNumPadUsageOfVirtualKey(0xDE, 0), 0x34);
    EXPECT_EQ(bleNumPadUsageOfVirtualKey(0xFE, 0), 0);

    // A raw keypad Enter is main Enter's VK and make code with the E0 flag added. The NumPad shows
    // the name of usage 0x58 for it, and the matching key-up clears the text.
    RAWKEYBOARD keypadEnter;
    keypadEnter.VKey = 0x0D;
    keypadEnter.MakeCode = 0x1C;
    keypadEnter.Flags = 0x02; // E0 prefix
    keypadEnter.Message = WM_KEYDOWN;
    numPad.OnRawKeyboard(keypadEnter);
    settle();
    EXPECT_EQ(numPad.PressedKeysText(), GetKeyNameByUsage(0x58));
    keypadEnter.Message = WM_KEYUP;
    numPad.OnRawKeyboard(keypadEnter);
    settle();
    EXPECT_EQ(numPad.PressedKeysText(), "");
}

} // namespace
