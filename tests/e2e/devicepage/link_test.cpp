/*
 * Checks that a device page's link state follows only the page's own device, from the state it
 * finds when opened to every later arrival, boot-loader restart and removal the simulator
 * produces. Each test opens a TestPage through the fixture, drives simulated devices and the
 * watcher, and reads the LinkChange records the page keeps. The first change is always the initial
 * one. Each later one must start from the state the previous one ended in. The parameterised suite
 * opens the page before its device exists and checks that the read started on arrival gets an
 * answer even when the vendor collection is listed late.
 */
#include "e2e/devicepage/page_fixture.h"

#include <gmock/gmock.h>

namespace pagetest {
namespace {

using ::testing::ElementsAre;

constexpr LinkState kApp = LinkState::Application;
constexpr LinkState kBootLoader = LinkState::BootLoader;
constexpr LinkState kAbsent = LinkState::Absent;

TEST_F(PageTest, LinkFollowsItsOwnDeviceOnly) {
    // Only the Zephyk belongs to the default PageDevice; the keypad and the mouse are there to
    // make noise the page must ignore.
    devsim::Device& zephyk = bench.simulator().addDevice(devsim::Product::Zephyk);
    devsim::Device& numPad = bench.simulator().addDevice(devsim::Product::NumPad);
    devsim::Device& harvex = bench.simulator().addDevice(devsim::Product::Harvex);
    TestPage& page = openPage();
    ASSERT_EQ(page.changes.size(), 1u);
    EXPECT_TRUE(page.changes[0].initial);
    EXPECT_EQ(page.changes[0].now, kApp);

    // Other devices come and go, one of them through a boot loader the page does not use.
    numPad.unplug();
    harvex.setMode(devsim::Mode::BootLoader);
    ASSERT_TRUE(harvex.waitForMode(devsim::Mode::BootLoader, std::chrono::seconds(5)));
    numPad.plugIn();
    // Several polls, each followed by event handling, give any wrongly raised change time to reach
    // the page before the count is checked.
    for (int poll = 0; poll < 3; ++poll) {
        DeviceWatcher::Instance().Poll();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(page.changes.size(), 1u);

    // The Nano boot loader still shows on the page as the single BootLoader state.
    zephyk.setMode(devsim::Mode::NanoBootLoader);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Link() == kBootLoader; }, kPatienceMs));
    zephyk.setMode(devsim::Mode::Application);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Link() == kApp; }, kPatienceMs));
    zephyk.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Link() == kAbsent; }, kPatienceMs));
    // Delivers any change still queued, so the checks below see the whole history.
    QCoreApplication::processEvents();

    // A restart may be seen in one poll or in two.
    std::vector<LinkState> seen = page.states();
    // Removing Absent entries accepts both ways a restart can show, for example App, Absent,
    // BootLoader, Absent, App, Absent as well as App, BootLoader, App, Absent.
    std::erase(seen, kAbsent);
    EXPECT_THAT(seen, ElementsAre(kApp, kBootLoader, kApp));
    EXPECT_EQ(page.changes.back().now, kAbsent);
    // Every change after the first links to the one before it and really changes the state.
    for (std::size_t i = 1; i < page.changes.size(); ++i) {
        EXPECT_FALSE(page.changes[i].initial);
        EXPECT_EQ(page.changes[i].previous, page.changes[i - 1].now);
        EXPECT_NE(page.changes[i].previous, page.changes[i].now);
    }
}

TEST_F(PageTest, StartsFromWhatIsPresent) {
    bench.simulator().addDevice(devsim::Product::Zephyk, devsim::Mode::NanoBootLoader);
    // The watcher must already know of the waiting device for the page's first state to be
    // BootLoader rather than Absent.
    DeviceWatcher::Instance().Poll();
    TestPage& page = openPage();
    EXPECT_THAT(page.states(), ElementsAre(kBootLoader));
    EXPECT_TRUE(page.changes[0].initial);
}

TEST_F(PageTest, StartsAbsentWithoutItsDevice) {
    // Another product only, so the page starts Absent.
    bench.simulator().addDevice(devsim::Product::Marrowin);
    DeviceWatcher::Instance().Poll();
    TestPage& page = openPage();
    EXPECT_THAT(page.states(), ElementsAre(kAbsent));
    EXPECT_FALSE(page.IsConnected());
}

// A system may list a device's collections one by one. The page hears of its device once the
// collection it talks to is there, so the read it starts at once is answered: for the
// keyboards' and keypads' interfaces as for the mice's.
struct ArrivalCase {
    const char* name;
    devsim::Product product;
    PageDevice device;
    // Only the mouse layout case overrides this; the keyboard and keypad devices ignore or accept
    // the default.
    devsim::MouseLayout layout = devsim::MouseLayout::VendorOnMi01;
};

class VendorCollectionLast : public PageTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(VendorCollectionLast, TheArrivalReadIsAnswered) {
    // Opened before the device exists, so the single initial state is Absent and the arrival read
    // is the one under test.
    TestPage& page = openPage(GetParam().device, true);
    ASSERT_THAT(page.states(), ElementsAre(kAbsent));
    // Added unplugged so the faults are in place before the bus first lists it.
    devsim::Device& device = bench.simulator().addUnpluggedDevice(
        GetParam().product, devsim::Mode::Application, GetParam().layout);
    devsim::Faults faults;
    // The vendor collection appears 500 ms after the others.
    faults.vendorCollectionLate = std::chrono::milliseconds(500);
    device.setFaults(faults);
    device.plugIn();
    DeviceWatcher::Instance().Poll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.arrivalReads.empty(); }, kPatienceMs));
    // Exactly one arrival read ran, and the device answered it.
    EXPECT_THAT(page.arrivalReads, ElementsAre(true));
    EXPECT_THAT(page.states(), ElementsAre(kAbsent, kApp));
}

INSTANTIATE_TEST_SUITE_P(
    Families, VendorCollectionLast,
    ::testing::Values(ArrivalCase{"Keyboard", devsim::Product::Zephyk, {}},
                      ArrivalCase{"Keypad",
                                  devsim::Product::NumPad,
                                  {makeDeviceId(HID_VID, PID_NUMPAD), UPDKIND_NUMPAD, kKeyboardInterfaces}},
                      ArrivalCase{"Mouse",
                                  devsim::Product::Harvex,
                                  {makeDeviceId(HID_VID, PID_HARVEX), UPDKIND_HARVEX, kMouseInterfaces}},
                      ArrivalCase{"MouseVendorOnMi02",
                                  devsim::Product::Harvex,
                                  {makeDeviceId(HID_VID, PID_HARVEX), UPDKIND_HARVEX, kMouseInterfaces},
                                  devsim::MouseLayout::VendorOnMi02}),
    [](const ::testing::TestParamInfo<ArrivalCase>& each) { return each.param.name; });

} // namespace
} // namespace pagetest
