/*
 * Table-driven tests of which interface arrivals and removals a DeviceWatcher reports between two
 * enumerations. Each row gives the backend's list before and after, the IDs the listener watches
 * and the messages it must hear: '+' for an arrival, '-' for a removal, then the upper-cased
 * vendor, product, interface and path. Rows with an empty watch list hear every ID.
 */
#include "unit/device_watcher/watcher_fixture.h"

using namespace watchertest;

namespace {

constexpr DeviceId kZephyk = makeDeviceId(HID_VID, PID_ZEPHYK);
constexpr DeviceId kBootLoader = makeDeviceId(BOOT_VID, BOOT_PID);

// Two interfaces of one device on consecutive nodes; a node with the same path but another fourth
// argument, as in the restart rows, counts as a different interface.
const auto zephyk0 = node("/dev/hidraw0", PID_ZEPHYK, 0);
const auto zephyk1 = node("/dev/hidraw1", PID_ZEPHYK, 1);
const auto split2 = node("/dev/hidraw2", PID_DORLANITE, 0);
// Same path as zephyk0, but with the boot loader's vendor and product IDs.
const auto bootLoader0 = node("/dev/hidraw0", BOOT_PID, 0, 1, BOOT_VID);

struct Change {
    const char* name;
    std::vector<platform::HidInterfaceInfo> before;
    std::vector<platform::HidInterfaceInfo> after;
    std::vector<DeviceId> watched;
    std::vector<std::string> heard;
};

// Removals are heard before arrivals, even when the same path leaves and comes back.
const Change kChanges[] = {
    {"Arrival",
     {},
     {zephyk0, zephyk1},
     {kZephyk},
     {"+VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0", "+VID_1C6C&PID_E002&MI_01#/DEV/HIDRAW1"}},
    {"Removal", {zephyk0, zephyk1}, {zephyk1}, {kZephyk}, {"-VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0"}},
    {"Unchanged", {zephyk0, zephyk1}, {zephyk0, zephyk1}, {kZephyk}, {}},
    // The device restarted between two polls and got its node numbers back.
    {"RestartUnderTheSameNodes",
     {zephyk0, zephyk1},
     {node("/dev/hidraw0", PID_ZEPHYK, 0, 2), node("/dev/hidraw1", PID_ZEPHYK, 1, 2)},
     {kZephyk},
     {"-VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0", "-VID_1C6C&PID_E002&MI_01#/DEV/HIDRAW1",
      "+VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0", "+VID_1C6C&PID_E002&MI_01#/DEV/HIDRAW1"}},
    // The node its boot loader had goes to the device coming back into its application.
    {"NodeTakenOverByOtherIds",
     {bootLoader0},
     {zephyk0},
     {kZephyk, kBootLoader},
     {"-VID_060B&PID_2320&MI_00#/DEV/HIDRAW0", "+VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0"}},
    {"OtherDeviceRemoved", {zephyk0, split2}, {zephyk0}, {kZephyk}, {}},
    {"OtherDeviceArrived", {zephyk0}, {zephyk0, split2}, {kZephyk}, {}},
    {"OtherDeviceRestarted",
     {zephyk0, split2},
     {zephyk0, node("/dev/hidraw2", PID_DORLANITE, 0, 2)},
     {kZephyk},
     {}},
    {"EveryIdWhenNoneGiven",
     {zephyk0},
     {split2},
     {},
     {"-VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0", "+VID_1C6C&PID_A002&MI_00#/DEV/HIDRAW2"}},
    // hidapi may list a collection twice.
    {"ListedTwiceArrivesOnce", {}, {zephyk1, zephyk1}, {kZephyk}, {"+VID_1C6C&PID_E002&MI_01#/DEV/HIDRAW1"}},
    // Its name gains "&COL01", but it is the same node.
    {"SecondCollectionBesideANode",
     {withUsage(zephyk1, 0x000C, 0x0001)},
     {withUsage(zephyk1, 0x000C, 0x0001), withUsage(zephyk1, 0x0001, 0x0080)},
     {kZephyk},
     {"+VID_1C6C&PID_E002&MI_01&COL02#/DEV/HIDRAW1"}},
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const Change& row, std::ostream* out) {
    *out << row.name;
}

class Changes : public WatcherTest, public ::testing::WithParamInterface<Change> {};

TEST_P(Changes, AreHeardByWatchersOfTheirIdsRemovalsFirst) {
    const Change& change = GetParam();
    // The before list is in place when the listener joins, so only the difference found by the
    // Poll below is heard.
    backend->entries = change.before;
    Listener listener;
    listener.listen(watcher, change.watched);
    backend->entries = change.after;
    watcher.Poll();
    EXPECT_EQ(listener.heard, change.heard);
}

INSTANTIATE_TEST_SUITE_P(Table, Changes, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& row) {
                             // Row names become test names, so they must stay unique and usable as
                             // identifiers.
                             return std::string(row.param.name);
                         });

} // namespace
