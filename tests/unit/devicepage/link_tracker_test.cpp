#include "devicepage/link_state.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

DeviceNode node(WORD vid, WORD pid, int interfaceNumber, const std::string& path, int collection = 0,
                WORD usage = 0) {
    DeviceNode n;
    n.path = path;
    n.vendorId = vid;
    n.productId = pid;
    n.interfaceNumber = interfaceNumber;
    n.collection = collection;
    n.usage = usage;
    return n;
}

// The Zephyk keyboard, a second one, its boot loader, and a NumPad beside it.
const DeviceNode kMi00 = node(HID_VID, PID_ZEPHYK, 0, "/dev/hidraw1");
const DeviceNode kMi01 = node(HID_VID, PID_ZEPHYK, 1, "/dev/hidraw2");
const DeviceNode kSecondMi00 = node(HID_VID, PID_ZEPHYK, 0, "/dev/hidraw7");
const DeviceNode kSecondMi01 = node(HID_VID, PID_ZEPHYK, 1, "/dev/hidraw8");
const DeviceNode kForeignInterface = node(HID_VID, PID_ZEPHYK, 2, "/dev/hidraw3");
const DeviceNode kBoot = node(BOOT_VID, BOOT_PID_NANO, 0, "/dev/hidraw4");
const DeviceNode kOtherBoot = node(BOOT_VID, BOOT_PID, 0, "/dev/hidraw9");
const DeviceNode kNumPadMi00 = node(HID_VID, PID_NUMPAD, 0, "/dev/hidraw5");
const DeviceNode kNumPadMi01 = node(HID_VID, PID_NUMPAD, 1, "/dev/hidraw6");
// The keyboard with its collections apart, as the virtual bus lists them: the keyboard
// collection, and the vendor interface's consumer-control and vendor collections.
const DeviceNode kKeyboardCollection = node(HID_VID, PID_ZEPHYK, 0, "kbd", 0, 0x06);
const DeviceNode kConsumerCollection = node(HID_VID, PID_ZEPHYK, 1, "consumer", 1, 0x01);
const DeviceNode kVendorCollection = node(HID_VID, PID_ZEPHYK, 1, "vendor", 2, 0x00);

struct Event {
    bool arrives;
    DeviceNode node;
    LinkState after;
    bool changed;
};
Event in(const DeviceNode& n, LinkState after, bool changed) {
    return {true, n, after, changed};
}
Event out(const DeviceNode& n, LinkState after, bool changed) {
    return {false, n, after, changed};
}

struct Sequence {
    const char* name;
    std::vector<DeviceNode> present;
    std::vector<Event> events;
};

void PrintTo(const Sequence& s, std::ostream* os) {
    *os << s.name;
}

constexpr LinkState kApp = LinkState::Application;
constexpr LinkState kBootLoader = LinkState::BootLoader;
constexpr LinkState kAbsent = LinkState::Absent;

class KeyboardLink : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeyboardLink, FollowsItsOwnInterfacesOnly) {
    LinkTracker tracker(makeDeviceId(HID_VID, PID_ZEPHYK), {makeDeviceId(BOOT_VID, BOOT_PID_NANO)},
                        kKeyboardInterfaces);
    tracker.Reset(GetParam().present);
    int step = 0;
    for (const Event& event : GetParam().events) {
        SCOPED_TRACE(step++);
        const bool changed = event.arrives ? tracker.Arrived(event.node) : tracker.Removed(event.node);
        EXPECT_EQ(tracker.State(), event.after);
        EXPECT_EQ(changed, event.changed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyboardLink,
    ::testing::Values(
        Sequence{
            "ConnectedOnceBothInterfacesArrived", {}, {in(kMi00, kAbsent, false), in(kMi01, kApp, true)}},
        Sequence{"GoneOnceBothInterfacesLeft",
                 {kMi00, kMi01},
                 {out(kMi01, kApp, false), out(kMi00, kAbsent, true)}},
        Sequence{"OtherDevicesChangeNothing",
                 {kMi00, kMi01, kNumPadMi00, kNumPadMi01},
                 {out(kNumPadMi00, kApp, false), out(kNumPadMi01, kApp, false), in(kNumPadMi00, kApp, false),
                  in(kOtherBoot, kApp, false)}},
        Sequence{"AnotherInterfaceOfItsIdsIsNotItsOwn",
                 {kMi00},
                 {in(kForeignInterface, kAbsent, false), out(kForeignInterface, kAbsent, false)}},
        // Removals come before arrivals within one poll.
        Sequence{"RestartedUnderTheSameNodesIsGoneAndBack",
                 {kMi00, kMi01},
                 {out(kMi00, kApp, false), out(kMi01, kAbsent, true), in(kMi00, kAbsent, false),
                  in(kMi01, kApp, true)}},
        Sequence{"IntoItsBootLoaderAndBack",
                 {kMi00, kMi01},
                 {out(kMi00, kApp, false), out(kMi01, kAbsent, true), in(kBoot, kBootLoader, true),
                  out(kBoot, kAbsent, true), in(kMi00, kAbsent, false), in(kMi01, kApp, true)}},
        Sequence{"BootLoaderSeenBeforeTheApplicationLeft",
                 {kMi00, kMi01},
                 {in(kBoot, kApp, false), out(kMi00, kApp, false), out(kMi01, kBootLoader, true)}},
        Sequence{"BootLoaderAtStart", {kBoot}, {out(kBoot, kAbsent, true)}},
        Sequence{"TheSecondOfTwoKeyboardsKeepsItConnected",
                 {kMi00, kMi01, kSecondMi00, kSecondMi01},
                 {out(kMi00, kApp, false), out(kMi01, kApp, false), out(kSecondMi00, kApp, false),
                  out(kSecondMi01, kAbsent, true)}},
        Sequence{"ConnectedOnceTheVendorCollectionArrived",
                 {},
                 {in(kKeyboardCollection, kAbsent, false), in(kConsumerCollection, kAbsent, false),
                  in(kVendorCollection, kApp, true), out(kVendorCollection, kApp, false),
                  out(kConsumerCollection, kApp, false), out(kKeyboardCollection, kAbsent, true),
                  in(kVendorCollection, kAbsent, false), in(kKeyboardCollection, kApp, true)}},
        Sequence{"OneInterfaceOfEachKeyboardIsNotConnected",
                 {},
                 {in(kMi00, kAbsent, false), in(kSecondMi01, kApp, true)}}));

TEST(MouseLink, NeedsEveryInterfaceAndTakesAnyCollectionOfTheThird) {
    const WORD pid = PID_HARVEX;
    LinkTracker tracker(makeDeviceId(HID_VID, pid),
                        {makeDeviceId(BOOT_VID, BOOT_PID), makeDeviceId(BOOT_VID_ALT, BOOT_PID)},
                        kMouseInterfaces);
    tracker.Reset({node(HID_VID, pid, 0, "a"), node(HID_VID, pid, 1, "b")});
    EXPECT_EQ(tracker.State(), kAbsent);
    EXPECT_TRUE(tracker.Arrived(node(HID_VID, pid, 2, "c", 1)));
    EXPECT_EQ(tracker.State(), kApp);
    // The other collection of the same interface comes and goes without a change.
    EXPECT_FALSE(tracker.Arrived(node(HID_VID, pid, 2, "d", 2)));
    EXPECT_FALSE(tracker.Removed(node(HID_VID, pid, 2, "c", 1)));
    EXPECT_EQ(tracker.State(), kApp);
    // The alternative boot loader counts for these mice; the Nano100 one does not.
    tracker.Reset({node(BOOT_VID, BOOT_PID_NANO, 0, "n")});
    EXPECT_EQ(tracker.State(), kAbsent);
    EXPECT_TRUE(tracker.Arrived(node(BOOT_VID_ALT, BOOT_PID, 0, "e")));
    EXPECT_EQ(tracker.State(), kBootLoader);
}

} // namespace
