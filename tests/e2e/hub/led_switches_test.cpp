#include "app/led_switches.h"
#include "platform/clock.h"
#include "support/simulated_bus.h"

#include <algorithm>

#include <gmock/gmock.h>

namespace {

using Leds = std::array<std::uint8_t, 6>;

std::vector<devsim::TranscriptEntry> reportsToDevice(devsim::Simulator& simulator) {
    std::vector<devsim::TranscriptEntry> sent;
    for (const devsim::TranscriptEntry& entry : simulator.transcript()) {
        if (entry.toDevice)
            sent.push_back(entry);
    }
    return sent;
}

class LedSwitches : public testing::Test {
protected:
    LedSwitches() { platform::Clock::setScaleForTesting(0.05); }
    testsupport::SimulatedBus bus;
};

struct LedCase {
    const char* commandLine;
    Leds before;
    Leds after;
};

class LedSwitchCases : public LedSwitches, public testing::WithParamInterface<LedCase> {};

// The keyboard's own states are read first; what the tokens name changes, the rest goes
// back as it was.
TEST_P(LedSwitchCases, ReachTheSplitKeyboard) {
    devsim::Device& split = bus.simulator().addDevice(devsim::Product::Split);
    split.setLeds(GetParam().before);
    SendLedSwitches(QString::fromUtf8(GetParam().commandLine));
    EXPECT_EQ(split.leds(), GetParam().after);
    // One read and one set, nothing else.
    const auto sent = reportsToDevice(bus.simulator());
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0].report[1], HIDCMD_LED);
    EXPECT_EQ(sent[0].report[2], LED_READ);
    EXPECT_EQ(sent[1].report[1], HIDCMD_LED);
    EXPECT_EQ(sent[1].report[2], LED_SET);
    EXPECT_TRUE(split.protocolErrors().empty());
}

constexpr Leds kSome{0, 0, 1, 0, 0, 1};

INSTANTIATE_TEST_SUITE_P(CommandLines, LedSwitchCases,
                         testing::Values(LedCase{"led2 on led5 controloff", kSome, {0, 1, 1, 0, 2, 1}},
                                         // Token 0 always names an LED: a lone state word changes nothing.
                                         LedCase{"on", kSome, kSome},
                                         // An unknown LED leaves LED 1 chosen.
                                         LedCase{"led7 on", kSome, {1, 0, 1, 0, 0, 1}},
                                         // Case matters: the keyboard gets its own states back.
                                         LedCase{"LED1 ON", kSome, kSome},
                                         // Not the hide switch, and no LED token either.
                                         LedCase{"/hide ", kSome, kSome}, LedCase{"/HIDE", kSome, kSome},
                                         // Two blanks end the line.
                                         LedCase{"led3 off  led4 on", kSome, {0, 0, 0, 0, 0, 1}},
                                         LedCase{"led6 off led1 controloff", kSome, {2, 0, 1, 0, 0, 0}}));

TEST_F(LedSwitches, TheSetReportCarriesTheSixStatesAndTheTransportsFill) {
    devsim::Device& split = bus.simulator().addDevice(devsim::Product::Split);
    split.setLeds({1, 0, 1, 0, 0, 1});
    SendLedSwitches(QStringLiteral("led2 on led5 controloff"));
    const auto sent = reportsToDevice(bus.simulator());
    ASSERT_EQ(sent.size(), 2U);
    // The read asks with a cleared payload.
    EXPECT_TRUE(
        std::all_of(sent[0].report.begin() + 2, sent[0].report.end(), [](auto byte) { return byte == 0; }));
    const std::array<std::uint8_t, 9> head{0x00, 0x06, 0x01, 1, 1, 1, 0, 2, 1};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), sent[1].report.begin()));
    EXPECT_TRUE(std::all_of(sent[1].report.begin() + 9, sent[1].report.end(),
                            [](auto byte) { return byte == 0xCC; }));
}

TEST_F(LedSwitches, AShortReadReplyIsNotTakenForTheStates) {
    devsim::Device& split = bus.simulator().addDevice(devsim::Product::Split);
    split.setLeds({1, 1, 1, 1, 1, 1});
    devsim::Faults faults;
    faults.truncatedReplySize = 3;
    split.setFaults(faults);
    SendLedSwitches(QStringLiteral("led3 off"));
    // The states before the keyboard has told its own: LED 1 "controloff", the others "off".
    const Leds expected{2, 0, 0, 0, 0, 0};
    EXPECT_EQ(split.leds(), expected);
}

TEST_F(LedSwitches, WithoutTheSplitKeyboardNothingIsSent) {
    bus.simulator().addDevice(devsim::Product::NumPad);
    SendLedSwitches(QStringLiteral("led1 on"));
    EXPECT_TRUE(reportsToDevice(bus.simulator()).empty());
}

} // namespace
