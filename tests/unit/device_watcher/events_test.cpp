// The watcher enumerates when the backend's monitor tells of a change, and only then.
#include "devsim/simulator.h"
#include "platform/clock.h"
#include "platform/virtual_hid_bus.h"
#include "support/counting_hid_backend.h"
#include "unit/device_watcher/watcher_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace watchertest;

namespace {

constexpr DeviceId kZephyk = makeDeviceId(HID_VID, PID_ZEPHYK);
const auto zephyk0 = node("/dev/hidraw0", PID_ZEPHYK, 0);
const std::string kArrived0 = "+VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0";
const std::string kGone0 = "-VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0";

// Lets the event loop run for a while: long enough for a poll of the old period to come
// several times.
void idle(int milliseconds = 600) {
    QTest::qWait(milliseconds);
}

// A monitor whose events the test sends: each poke is one readable moment.
struct FakeMonitorControl {
    // A non-blocking eventfd serves as the monitor's descriptor: a write makes it readable, and a
    // read takes the count back to zero.
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    bool change = true; // what the next takeEvents says
    // false makes working() report the monitor as broken.
    bool working = true;
    // How many times takeEvents was called, whether or not its read succeeded.
    int taken = 0;
    // true while a FakeMonitor built on this control exists.
    bool alive = false;

    ~FakeMonitorControl() { ::close(fd); }
    void poke() {
        const std::uint64_t one = 1;
        // Adds 1 to the eventfd counter; several pokes before a read are all taken by that one
        // read.
        ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }
};

class FakeMonitor final : public platform::HidChangeMonitor {
public:
    // Every monitor the backend makes shares this one control, so alive follows the latest
    // monitor.
    explicit FakeMonitor(FakeMonitorControl& control) : m_control(control) { m_control.alive = true; }
    ~FakeMonitor() override { m_control.alive = false; }
    FakeMonitor(const FakeMonitor&) = delete;
    FakeMonitor& operator=(const FakeMonitor&) = delete;

    int descriptor() const override { return m_control.fd; }
    bool takeEvents() override {
        std::uint64_t count = 0;
        // The descriptor is non-blocking, so a call with nothing pending returns at once with
        // woken false.
        const bool woken = ::read(m_control.fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
        ++m_control.taken;
        // A change is reported only when there was an event to take and the control says it was a
        // change.
        return woken && m_control.change;
    }
    bool working() const override { return m_control.working; }
    std::string description() const override { return "a test's monitor"; }

private:
    FakeMonitorControl& m_control;
};

class MonitoredBackend final : public platform::HidBackend {
public:
    // Lists what the wrapped ListedBackend lists, so that backend's enumerations counter also
    // counts this backend's enumerations.
    explicit MonitoredBackend(ListedBackend& listed, FakeMonitorControl& control)
        : m_listed(listed), m_control(control) {}
    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override {
        return m_listed.enumerate(vendorId, productId);
    }
    // No interface can be opened; these tests only list.
    platform::HidOpenResult open(const std::string&) override { return platform::hidOpenGone(); }
    std::unique_ptr<platform::HidChangeMonitor> watchChanges(std::string&) override {
        // Counts monitors, so a test can see one made again after the first was dropped.
        ++monitorsMade;
        return std::make_unique<FakeMonitor>(m_control);
    }
    int monitorsMade = 0;

private:
    ListedBackend& m_listed;
    FakeMonitorControl& m_control;
};

class Events : public WatcherTest {
protected:
    Events() {
        // The clock runs scaled by 0.05 for the test, and the monitored backend is installed so
        // the watcher takes its monitor from it.
        platform::Clock::setScaleForTesting(0.05);
        platform::setHidBackendForTesting(monitored);
    }
    ~Events() override { platform::Clock::setScaleForTesting(1.0); }

    FakeMonitorControl control;
    // Declared after control so it can be built with it; it wraps the base fixture's backend.
    std::shared_ptr<MonitoredBackend> monitored = std::make_shared<MonitoredBackend>(*backend, control);
};

TEST_F(Events, EnumerateOnlyWhenTheMonitorTellsOfAChange) {
    Listener listener;
    listener.listen(watcher, {kZephyk});
    EXPECT_TRUE(watcher.FollowsEvents());
    // Enumerations made while joining are left out of the count checked below.
    const int atStart = backend->enumerations;
    backend->entries = {zephyk0};
    idle();
    EXPECT_EQ(backend->enumerations, atStart) << "nothing told of a change: no enumeration";
    EXPECT_TRUE(listener.heard.empty());

    // One poke: the watcher takes the event, enumerates once and reports the arrival.
    control.poke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.heard.empty(); }, 5000));
    EXPECT_EQ(listener.heard, std::vector{kArrived0});
    EXPECT_EQ(backend->enumerations, atStart + 1);

    // Woken for something that is no change (a file beside the sockets).
    control.change = false;
    // Waits for takeEvents to be called, since no heard message would show that this poke was
    // handled.
    const int taken = control.taken;
    control.poke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.taken > taken; }, 5000));
    EXPECT_EQ(backend->enumerations, atStart + 1);
}

TEST_F(Events, TheMonitorGoesWithTheLastReceiverAndComesWithTheNext) {
    auto listener = std::make_unique<Listener>();
    listener->listen(watcher, {kZephyk});
    // A monitor exists only while some listener receives.
    EXPECT_TRUE(control.alive);
    listener.reset();
    EXPECT_FALSE(control.alive);
    EXPECT_FALSE(watcher.FollowsEvents());
    control.poke();
    idle(100);
    // The old monitor is destroyed, so nothing reads the poke.
    EXPECT_EQ(control.taken, 0);

    Listener next;
    next.listen(watcher, {kZephyk});
    EXPECT_TRUE(control.alive);
    // The next listener gets a new monitor from the backend: two made in all.
    EXPECT_EQ(monitored->monitorsMade, 2);
}

TEST_F(Events, AMonitorThatStopsWorkingLeavesTheFallbackPoll) {
    Listener listener;
    listener.listen(watcher, {kZephyk});
    // Woken with working false, the watcher drops the monitor and falls back to polling.
    control.working = false;
    control.poke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control.alive; }, 5000));
    EXPECT_FALSE(watcher.FollowsEvents());

    backend->entries = {zephyk0};
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.heard.empty(); }, 5000)) << "the poll hears it";
    EXPECT_EQ(listener.heard, std::vector{kArrived0});
}

TEST_F(Events, AReplacedBackendIsFollowedByItsOwnMonitor) {
    Listener listener;
    listener.listen(watcher, {kZephyk});
    ASSERT_TRUE(watcher.FollowsEvents());

    // The next backend tells no changes: the watcher polls it.
    auto listed = std::make_shared<ListedBackend>();
    listed->entries = {zephyk0};
    platform::setHidBackendForTesting(listed);
    // The explicit Poll moves to the new backend: the old monitor is destroyed and the arrival in
    // the new list is heard.
    watcher.Poll();
    EXPECT_FALSE(control.alive);
    EXPECT_FALSE(watcher.FollowsEvents());
    EXPECT_EQ(listener.heard, std::vector{kArrived0});
    listed->entries.clear();
    // The removal is heard with no poke and no Poll call, through the fallback poll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.heard.size() == 2; }, 5000));
    EXPECT_EQ(listener.heard.back(), kGone0);
}

// The virtual bus as the program uses it: changes of the simulator's sockets are heard
// through inotify, without anyone calling Poll.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(VirtualBusEvents, PlugsAndRestartsAreHeardWithoutPolling) {
    QTemporaryDir folder;
    devsim::Simulator simulator(folder.path().toStdString());
    devsim::Device& zephyk = simulator.addDevice(devsim::Product::Zephyk);
    // Counts the enumerations of a VirtualHidBus over the simulator's socket folder.
    auto bus = std::make_shared<testsupport::CountingHidBackend>(
        std::make_shared<platform::VirtualHidBus>(folder.path().toStdString()));
    platform::setHidBackendForTesting(bus);
    {
        // Scoped so the watcher and listener are gone before the backend is cleared.
        DeviceWatcher watcher;
        Listener listener;
        listener.listen(watcher, {kZephyk});
        ASSERT_TRUE(watcher.FollowsEvents());
        const int atStart = bus->enumerations.load();
        idle();
        // With no socket change, no enumeration happens during the idle time.
        EXPECT_EQ(bus->enumerations.load(), atStart);

        // A file beside the sockets wakes nobody.
        std::ofstream((std::filesystem::path(folder.path().toStdString()) / "notes.txt").string()).put('x');
        idle(200);
        EXPECT_EQ(bus->enumerations.load(), atStart);

        // One device's sockets may be told of one at a time.
        zephyk.unplug();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.heard.size() == 2; }, 5000));
        // withoutPaths leaves out the socket paths, which lie in the temporary folder.
        EXPECT_EQ(sorted(withoutPaths(listener.heard)),
                  (std::vector<std::string>{"-VID_1C6C&PID_E002&MI_00", "-VID_1C6C&PID_E002&MI_01"}));
        listener.heard.clear();
        zephyk.plugIn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.heard.size() == 2; }, 5000));
        EXPECT_EQ(sorted(withoutPaths(listener.heard)),
                  (std::vector<std::string>{"+VID_1C6C&PID_E002&MI_00", "+VID_1C6C&PID_E002&MI_01"}));
        listener.heard.clear();

        // Back under the same paths before the event loop ran: the sockets are new ones.
        zephyk.unplug();
        // Unplugged and plugged in again within 30 ms: both interfaces are still heard leaving and
        // then arriving, removals first.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        zephyk.plugIn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.heard.size() == 4; }, 5000));
        EXPECT_EQ(withoutPaths(listener.heard),
                  (std::vector<std::string>{"-VID_1C6C&PID_E002&MI_00", "-VID_1C6C&PID_E002&MI_01",
                                            "+VID_1C6C&PID_E002&MI_00", "+VID_1C6C&PID_E002&MI_01"}));
    }
    // Clears the test backend once the watcher is gone.
    platform::setHidBackendForTesting(nullptr);
}

} // namespace
