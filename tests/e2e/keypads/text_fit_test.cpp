#include "keypad_fixture.h"
#include "keypads/keypad_menu_commands.h"
#include "support/text_fit/text_fit.h"

namespace keypadtest {
namespace {

using testing::IsEmpty;

class KeypadTextFitTest : public KeypadPageTest, public testing::WithParamInterface<KeypadCase> {};

// The page of a keypad that is read, with a key remapped to A+Shift: the captions, the layout
// choices, the firmware and program versions sit inside their boxes and clear of the buttons.
TEST_P(KeypadTextFitTest, EveryTextFits) {
    const KeypadKind kind = GetParam().kind;
    plug(kind);
    testsupport::TextFitCheck check;
    KeypadPage& keypad = open(kind);
    ASSERT_TRUE(waitForWrites(1));
    pickKeysNext({{3, 0x08}, {2, 0x10}});
    chooseFromMenu(1, ID_KEYPAD_KEYBOARD);
    ASSERT_TRUE(waitForWrites(2));
    ASSERT_EQ(keypad.KeyButton(1)->Look().lowerText, "A+Shift");
    EXPECT_THAT(check.faults(keypad), IsEmpty());
    EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(
        keypad, QStringLiteral("fit_keypad_%1").arg(QString::fromLatin1(GetParam().name))));
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeypadTextFitTest, testing::ValuesIn(kBothKeypads),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace keypadtest
