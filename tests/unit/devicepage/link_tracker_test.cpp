/*
 * Checks LinkTracker, which follows one device id, its boot loader ids and a list of own
 * interfaces, and reports the device as absent, in its application, or in its boot loader. Reset
 * takes a whole listing without reporting, while Arrived and Removed take one node each and return
 * whether State changed. Table-driven sequences replay keyboard events, and a mouse test covers
 * collections of one interface and the choice of boot loader. A layouts table checks the rule in
 * every arrival order: connected once all own interfaces and the vendor collection are listed, and
 * gone once no own interface is left.
 */
#include "devicepage/link_state.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Collection and usage default to 0, the usage the layouts below treat as the vendor collection,
// so a plain node here is taken as one.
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

// One step of a sequence: the node arriving or leaving, the State expected after it, and whether
// Arrived or Removed must report a change.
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
    // Only the Nano boot loader id is given, so kOtherBoot, with BOOT_PID, is a stranger here.
    LinkTracker tracker(makeDeviceId(HID_VID, PID_ZEPHYK), {makeDeviceId(BOOT_VID, BOOT_PID_NANO)},
                        kKeyboardInterfaces);
    // Reset sets the starting listing without returning a change; only the events below are
    // checked.
    tracker.Reset(GetParam().present);
    int step = 0;
    for (const Event& event : GetParam().events) {
        SCOPED_TRACE(step++);
        const bool changed = event.arrives ? tracker.Arrived(event.node) : tracker.Removed(event.node);
        EXPECT_EQ(tracker.State(), event.after);
        EXPECT_EQ(changed, event.changed);
    }
}

// Once connected, the keyboard stays so while any own interface node is left, even one of a second
// keyboard. A boot loader counts only when no application node holds the link, so in
// BootLoaderSeenBeforeTheApplicationLeft the state turns BootLoader only as kMi01 leaves. In the
// vendor-collection sequence, the keyboard and consumer collections alone stay Absent until the
// usage-0 collection arrives.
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
    // Two boot loader ids, both with BOOT_PID under different vendor ids; the Nano one is not
    // among them.
    LinkTracker tracker(makeDeviceId(HID_VID, pid),
                        {makeDeviceId(BOOT_VID, BOOT_PID), makeDeviceId(BOOT_VID_ALT, BOOT_PID)},
                        kMouseInterfaces);
    tracker.Reset({node(HID_VID, pid, 0, "a"), node(HID_VID, pid, 1, "b")});
    EXPECT_EQ(tracker.State(), kAbsent);
    // The fifth argument is the collection, and usage stays 0, the vendor usage. So this one node
    // brings both the third interface and a vendor collection.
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

// The collections of one device in a layout the family may show, in the order its system
// lists them: the vendor collection (usage 0) on whichever interface, alone or beside others.
struct Layout {
    const char* name;
    WORD productId;
    // The interfaces the tracker must see, handed to it as its own list; isOwnInterface reads them
    // too.
    std::vector<OwnInterface> own;
    std::vector<DeviceNode> nodes;
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

// Usage 0 marks the vendor collection that isVendor looks for; the other usages only fill out the
// layouts.
constexpr WORD kVendorUsage = 0x00;
constexpr WORD kKeyboardUsage = 0x06;
constexpr WORD kMouseUsage = 0x02;
constexpr WORD kConsumerUsage = 0x01;
constexpr WORD kSystemUsage = 0x80;

DeviceNode zephyk(int interfaceNumber, const std::string& path, int collection, WORD usage) {
    return node(HID_VID, PID_ZEPHYK, interfaceNumber, path, collection, usage);
}
DeviceNode harvex(int interfaceNumber, const std::string& path, int collection, WORD usage) {
    return node(HID_VID, PID_HARVEX, interfaceNumber, path, collection, usage);
}

class Layouts : public ::testing::TestWithParam<Layout> {
protected:
    // Built per test from the row with no boot loader ids, so only application nodes matter here.
    LinkTracker tracker{makeDeviceId(HID_VID, GetParam().productId), {}, GetParam().own};

    bool isVendor(const DeviceNode& n) const { return n.usage == kVendorUsage; }
    // Compares interface numbers only, so every collection of an own interface counts, on any
    // path.
    bool isOwnInterface(const DeviceNode& n) const {
        return std::any_of(GetParam().own.begin(), GetParam().own.end(),
                           [&](const OwnInterface& own) { return own.interfaceNumber == n.interfaceNumber; });
    }
    // Every node of the layout but those the test holds back, as one listing.
    void resetWithout(const std::function<bool(const DeviceNode&)>& heldBack) {
        std::vector<DeviceNode> present;
        for (const DeviceNode& n : GetParam().nodes)
            if (!heldBack(n))
                present.push_back(n);
        // Reset replaces the listing, so each call starts from what the row lists minus the
        // held-back nodes.
        tracker.Reset(present);
    }
};

TEST_P(Layouts, ConnectedOnceItsInterfacesAndTheVendorCollectionAreListed) {
    // Every collection but the vendor one: not yet, as the command layer would find nothing.
    resetWithout([&](const DeviceNode& n) { return isVendor(n); });
    EXPECT_EQ(tracker.State(), kAbsent);
    for (const DeviceNode& n : GetParam().nodes) {
        if (isVendor(n)) {
            // Each layout has exactly one vendor collection, so its arrival is the one change to
            // Application.
            EXPECT_TRUE(tracker.Arrived(n));
        }
    }
    EXPECT_EQ(tracker.State(), kApp);

    // Each own interface missing, the vendor collection there or not: not yet.
    for (const OwnInterface& missing : GetParam().own) {
        SCOPED_TRACE(missing.interfaceNumber);
        // Holding back an interface by number removes all its collections, including the vendor
        // one when it sits there.
        resetWithout([&](const DeviceNode& n) { return n.interfaceNumber == missing.interfaceNumber; });
        EXPECT_EQ(tracker.State(), kAbsent);
    }

    // In the listing's order, and in the reverse one, one collection at a time.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        std::vector<DeviceNode> nodes = GetParam().nodes;
        if (reversed)
            std::reverse(nodes.begin(), nodes.end());
        // Starting empty, the nodes arrive one at a time, so the tracker must reach Application
        // whatever order the own interfaces and the vendor collection come in.
        tracker.Reset({});
        for (const DeviceNode& n : nodes)
            tracker.Arrived(n);
        EXPECT_EQ(tracker.State(), kApp);
        // Gone once the last of its own interfaces left, the vendor collection gone before or
        // not. A path goes with all its collections, as a hidraw node does.
        std::set<std::string> gone;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            tracker.Removed(nodes[i]);
            gone.insert(nodes[i].path);
            // Application is expected while some node of an own interface has a path not yet
            // removed. In the single-hidraw mouse layout reversed, removing the vendor entry puts
            // /dev/hidraw3 in gone. The consumer entry on that path then no longer counts either.
            const bool ownLeft = std::any_of(nodes.begin(), nodes.end(), [&](const DeviceNode& n) {
                return isOwnInterface(n) && gone.count(n.path) == 0;
            });
            EXPECT_EQ(tracker.State(), ownLeft ? kApp : kAbsent) << i;
        }
    }
}

// Rows put the vendor collection alone, beside others on one interface, or on an interface past
// the first two; the lambda at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Family, Layouts,
    ::testing::Values(
        Layout{"KeyboardVendorOnMi01",
               PID_ZEPHYK,
               kKeyboardInterfaces,
               {zephyk(0, "k", 0, kKeyboardUsage), zephyk(1, "v", 0, kVendorUsage)}},
        Layout{"KeyboardVendorSecondOnMi01",
               PID_ZEPHYK,
               kKeyboardInterfaces,
               {zephyk(0, "k", 0, kKeyboardUsage), zephyk(1, "c", 1, kConsumerUsage),
                zephyk(1, "v", 2, kVendorUsage)}},
        Layout{"KeyboardVendorBesideTheKeyboardOnMi00",
               PID_ZEPHYK,
               kKeyboardInterfaces,
               {zephyk(0, "k", 1, kKeyboardUsage), zephyk(0, "v", 2, kVendorUsage),
                zephyk(1, "c", 0, kConsumerUsage)}},
        Layout{"KeyboardVendorOnAThirdInterface",
               PID_ZEPHYK,
               kKeyboardInterfaces,
               {zephyk(0, "k", 0, kKeyboardUsage), zephyk(1, "c", 0, kConsumerUsage),
                zephyk(2, "v", 0, kVendorUsage)}},
        Layout{"MouseVendorOnMi01",
               PID_HARVEX,
               kMouseInterfaces,
               {harvex(0, "m", 0, kMouseUsage), harvex(1, "v", 0, kVendorUsage),
                harvex(2, "c", 1, kConsumerUsage), harvex(2, "s", 2, kSystemUsage)}},
        Layout{"MouseVendorBesideTheConsumerControlOnMi02",
               PID_HARVEX,
               kMouseInterfaces,
               {harvex(0, "m", 0, kMouseUsage), harvex(1, "k", 0, kKeyboardUsage),
                harvex(2, "c", 1, kConsumerUsage), harvex(2, "v", 2, kVendorUsage)}},
        // hidraw: one node for the whole interface, listed once per collection.
        Layout{"MouseVendorOnMi02OfOneHidrawNode",
               PID_HARVEX,
               kMouseInterfaces,
               {harvex(0, "/dev/hidraw1", 0, kMouseUsage), harvex(1, "/dev/hidraw2", 0, kKeyboardUsage),
                harvex(2, "/dev/hidraw3", 1, kConsumerUsage), harvex(2, "/dev/hidraw3", 2, kVendorUsage)}}),
    [](const ::testing::TestParamInfo<Layout>& each) { return std::string(each.param.name); });

} // namespace
