// The watch itself: a held-up user-interface thread is caught with its stack, and only
// exchanges made on the user-interface thread count as its device work.

#include "app/led_switches.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "platform/virtual_hid_bus.h"
#include "support/simulated_bus.h"
#include "support/ui_stall_watch.h"

#include <algorithm>
#include <thread>

#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// True when any frame of the stack contains name as a substring, so an empty stack never matches.
bool mentions(const std::vector<std::string>& stack, const std::string& name) {
    return std::any_of(stack.begin(), stack.end(),
                       [&](const std::string& frame) { return frame.find(name) != std::string::npos; });
}

TEST(UiStallWatch, AHeldUpThreadIsCaughtWithItsPhaseAndStack) {
    testsupport::UiStallWatch watch(100ms);
    QTest::qWait(30);
    watch.setPhase("sleeping");
    // Sleeping 300 ms on this thread holds it past the watch's 100 ms limit while the phase is
    // still "sleeping"; the short wait after it lets the event loop run before the phase changes.
    std::this_thread::sleep_for(300ms);
    QTest::qWait(30);
    watch.setPhase("waiting");
    QTest::qWait(150);

    const auto stalls = watch.stalls();
    ASSERT_EQ(stalls.size(), 1U) << watch.report();
    EXPECT_GE(stalls[0].length, 250ms);
    EXPECT_EQ(stalls[0].phase, "sleeping");
    EXPECT_TRUE(mentions(stalls[0].stack, "sleep")) << watch.report();
    EXPECT_FALSE(stalls[0].device);
    EXPECT_FALSE(watch.deviceWorkOnUiThread());
}

TEST(UiStallWatch, OnlyExchangesOnTheUserInterfaceThreadAreItsDeviceWork) {
    // The clock is scaled only for this test and set back to 1.0 at its end.
    platform::Clock::setScaleForTesting(0.05);
    testsupport::SimulatedBus bus;
    bus.simulator().addDevice(devsim::Product::Split);
    testsupport::UiStallWatch watch(100ms);
    // The watch wraps the virtual bus before it becomes the backend, so every report goes through
    // it and is counted and tied to its thread.
    platform::setHidBackendForTesting(
        watch.watchDevices(std::make_shared<platform::VirtualHidBus>(bus.folder())));

    LedStates states{};
    watch.setPhase("on a worker");
    // A read on a joined worker writes one report, yet the watch records no user-interface
    // exchange for it.
    std::thread([&states] { EXPECT_TRUE(ReadLedStates(states)); }).join();
    EXPECT_EQ(watch.reportsWritten(), 1U);
    EXPECT_TRUE(watch.uiExchanges().empty());
    EXPECT_FALSE(watch.deviceWorkOnUiThread());

    watch.setPhase("on the user-interface thread");
    EXPECT_TRUE(ReadLedStates(states));
    // The same read on this thread brings the count to two and adds one exchange under the current
    // phase.
    EXPECT_EQ(watch.reportsWritten(), 2U);
    const auto exchanges = watch.uiExchanges();
    ASSERT_EQ(exchanges.size(), 1U);
    EXPECT_EQ(exchanges[0].phase, "on the user-interface thread");
    EXPECT_EQ(exchanges[0].count, 2); // the request and its reply
    EXPECT_TRUE(mentions(exchanges[0].stack, "ReadLedStates")) << watch.report();
    EXPECT_TRUE(watch.deviceWorkOnUiThread());

    // Clears the backend set above, then restores the clock's normal scale.
    platform::setHidBackendForTesting(nullptr);
    platform::Clock::setScaleForTesting(1.0);
}

} // namespace
