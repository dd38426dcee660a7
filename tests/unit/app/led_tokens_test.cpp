#include "app/command_line.h"
#include "app/led_switches.h"

#include <gtest/gtest.h>

namespace {

struct TokenCase {
    const char* commandLine;
    LedStates before;
    LedStates after;
};

class LedTokens : public testing::TestWithParam<TokenCase> {};

TEST_P(LedTokens, SetTheStatesTheTokensName) {
    const TokenCase& tokenCase = GetParam();
    LedStates states = tokenCase.before;
    BYTE index = 0;
    ApplyLedTokens(QString::fromUtf8(tokenCase.commandLine), states, index);
    EXPECT_EQ(states, tokenCase.after);
    EXPECT_LT(index, LED_COUNT);
}

constexpr LedStates kDark{0, 0, 0, 0, 0, 0};
constexpr LedStates kMixed{2, 1, 0, 2, 1, 0};

INSTANTIATE_TEST_SUITE_P(
    CommandLines, LedTokens,
    testing::Values(
        // Two LEDs named and set.
        TokenCase{"led2 on led5 controloff", kDark, {0, 1, 0, 0, 2, 0}},
        // Token 0 always names an LED, so a lone state word changes nothing.
        TokenCase{"on", kDark, kDark},
        // An LED that does not exist leaves the choice at LED 1.
        TokenCase{"led7 on", kDark, {1, 0, 0, 0, 0, 0}},
        // The last named LED stays chosen after an unknown name.
        TokenCase{"led4 off led9 on", kMixed, {2, 1, 0, 1, 1, 0}},
        // Case matters: nothing matches.
        TokenCase{"LED1 ON", kMixed, kMixed},
        // Not the switch: a trailing blank or upper case makes them LED tokens that match nothing.
        TokenCase{"/hide ", kMixed, kMixed}, TokenCase{"/HIDE", kMixed, kMixed},
        // Two blanks end the line: what follows is ignored.
        TokenCase{"led3 on  led4 on", kDark, {0, 0, 1, 0, 0, 0}}, TokenCase{"led3  on", kMixed, kMixed},
        // A leading blank ends it at once.
        TokenCase{" led1 on", kDark, kDark},
        // The same LED twice: the last state wins; a state word as an LED token is no LED.
        TokenCase{"led6 on led6 off", kMixed, {2, 1, 0, 2, 1, 0}},
        TokenCase{"led6 controloff on off", kDark, {0, 0, 0, 0, 0, 0}},
        TokenCase{
            "led1 off led2 off led3 on led4 on led5 controloff led6 controloff", kDark, {0, 0, 1, 1, 2, 2}},
        // Unknown state words change nothing.
        TokenCase{"led2 blink", kMixed, kMixed}));

TEST(CommandLine, IsTheArgumentsJoinedBySingleBlanks) {
    EXPECT_EQ(commandLineFromArguments({"tolvarn-control-center"}), QString());
    EXPECT_EQ(commandLineFromArguments({"program", "led2", "on"}), QStringLiteral("led2 on"));
    EXPECT_EQ(commandLineFromArguments({"program", "/hide"}), QStringLiteral("/hide"));
    // An argument with a blank of its own splits into two tokens later, as the command line rule says.
    EXPECT_EQ(commandLineFromArguments({"program", "led2 on", ""}), QStringLiteral("led2 on "));
}

TEST(CommandLine, OnlyEmptyOrExactlyHideAsksToShow) {
    EXPECT_TRUE(isShowCommandLine(QString()));
    EXPECT_TRUE(isShowCommandLine(QStringLiteral("/hide")));
    EXPECT_FALSE(isShowCommandLine(QStringLiteral("/hide ")));
    EXPECT_FALSE(isShowCommandLine(QStringLiteral("/HIDE")));
    EXPECT_FALSE(isShowCommandLine(QStringLiteral(" ")));
    EXPECT_FALSE(isShowCommandLine(QStringLiteral("led1 on")));
}

} // namespace
