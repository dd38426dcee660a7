/*
 * Checks how DeviceWatcher serves several receivers over the test's listed backend. It covers one
 * enumeration per Poll for all receivers, filtering by device id, and no arrivals for what was
 * present at Watch. It also covers nothing more for destroyed or unwatched receivers, the order
 * each receiver hears when a handler polls again inside itself, and timer polling that runs only
 * while someone watches.
 */
#include "platform/clock.h"
#include "unit/device_watcher/watcher_fixture.h"

#include <QCoreApplication>
#include <QTest>

using namespace watchertest;

namespace {

constexpr DeviceId kZephyk = makeDeviceId(HID_VID, PID_ZEPHYK);

const auto zephyk0 = node("/dev/hidraw0", PID_ZEPHYK, 0);
const auto zephyk1 = node("/dev/hidraw1", PID_ZEPHYK, 1);
const std::string kArrived0 = "+VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0";
const std::string kArrived1 = "+VID_1C6C&PID_E002&MI_01#/DEV/HIDRAW1";
const std::string kGone0 = "-VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0";

using Receivers = WatcherTest;

TEST_F(Receivers, OneEnumerationServesEveryReceiver) {
    Listener first, second, third;
    first.listen(watcher, {kZephyk});
    // An empty id list hears the Zephyk too, so it takes every device.
    second.listen(watcher, {});
    third.listen(watcher, {makeDeviceId(BOOT_VID, BOOT_PID)});
    const int before = backend->enumerations;
    backend->entries = {zephyk0};
    watcher.Poll();
    // Three receivers, one enumeration: the poll is shared, not run once per receiver.
    EXPECT_EQ(backend->enumerations, before + 1);
    EXPECT_EQ(first.heard, std::vector{kArrived0});
    EXPECT_EQ(second.heard, std::vector{kArrived0});
    EXPECT_TRUE(third.heard.empty());
}

// A newcomer hears nothing of what is there when it starts to watch; those who watched
// before still hear of what arrived since their last poll.
TEST_F(Receivers, NodesPresentAtWatchAreNoArrivals) {
    Listener early, late;
    backend->entries = {zephyk0};
    early.listen(watcher, {kZephyk});
    backend->entries = {zephyk0, zephyk1};
    late.listen(watcher, {kZephyk});
    EXPECT_TRUE(early.heard.empty()) << "handlers must not run inside Watch";
    QCoreApplication::processEvents();
    watcher.Poll();
    EXPECT_EQ(early.heard, std::vector{kArrived1});
    EXPECT_TRUE(late.heard.empty());
}

TEST_F(Receivers, DestroyedOrUnwatchedHearNothingMore) {
    auto destroyed = std::make_unique<Listener>();
    Listener unwatched, staying;
    destroyed->listen(watcher, {kZephyk});
    unwatched.listen(watcher, {kZephyk});
    staying.listen(watcher, {kZephyk});
    // Destroying the QObject must drop its watch, or the Poll below would call into a freed
    // Listener.
    destroyed.reset();
    watcher.Unwatch(&unwatched);
    backend->entries = {zephyk0};
    watcher.Poll();
    EXPECT_TRUE(unwatched.heard.empty());
    EXPECT_EQ(staying.heard, std::vector{kArrived0});
}

// A handler that runs an event loop (a message box) lets later polls run inside it; each
// receiver must still hear of a node in the order it changed.
TEST_F(Receivers, KeepTheOrderWhenAHandlerLetsPollsRunInside) {
    backend->entries = {zephyk0};
    Listener polling, other;
    // The third argument, the arrival handler, is left empty. The fourth runs on a removal: the
    // first time only, it clears the listing and polls again from inside the handler.
    watcher.Watch(&polling, {kZephyk}, {}, [&](const DeviceNode&) {
        if (backend->entries.empty())
            return;
        backend->entries.clear();
        watcher.Poll();
    });
    other.listen(watcher, {kZephyk});
    // Life 2 marks a new appearance at the same path, so this Poll reports zephyk0 gone and back.
    // The removal starts the nested Poll, which finds the node gone for good, so other must hear
    // -, +, - in that order.
    backend->entries = {node("/dev/hidraw0", PID_ZEPHYK, 0, 2)};
    watcher.Poll();
    EXPECT_EQ(other.heard, (std::vector{kGone0, kArrived0, kGone0}));
    EXPECT_TRUE(watcher.Present().empty());
}

class Polling : public WatcherTest {
protected:
    // Scaling the clock to 0.05 makes timed polling run twenty times faster. The destructor puts
    // it back so later tests run at normal speed.
    Polling() { platform::Clock::setScaleForTesting(0.05); }
    ~Polling() override { platform::Clock::setScaleForTesting(1.0); }
};

TEST_F(Polling, RunsWhileAnyoneWatches) {
    auto listener = std::make_unique<Listener>();
    listener->listen(watcher, {kZephyk});
    backend->entries = {zephyk0};
    // There is no explicit Poll here, so the arrival must come from the watcher's own timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener->heard.empty(); }, 10000));
    EXPECT_EQ(listener->heard, std::vector{kArrived0});

    listener.reset();
    const int enumerations = backend->enumerations;
    QTest::qWait(platform::Clock::scaledMs(4 * DeviceWatcher::kFallbackPollPeriodMs));
    EXPECT_EQ(backend->enumerations, enumerations) << "nobody watches: no polling";
}

} // namespace
