/*
 * Checks the names the watcher gives each listed HID entry. Each row of the table is a backend
 * listing, with the names Present must return in the same order after one Poll. The rows cover the
 * interface number as two hex digits after MI_, a missing interface number, and collections
 * numbered COLnn when several entries share one hidraw path or one interface key. They also cover
 * two alike devices at different paths, and the path upper-cased after the '#'.
 */
#include "unit/device_watcher/watcher_fixture.h"

using namespace watchertest;

namespace {

// A virtual-bus socket: one per collection, the interface named by the key.
platform::HidInterfaceInfo socket(const std::string& name, int interfaceNumber, WORD usagePage, WORD usage) {
    platform::HidInterfaceInfo info =
        withUsage(node("/bus/" + name, PID_HARVEX3389, interfaceNumber), usagePage, usage);
    // Only the first 12 characters go into the key: the ids and the interface number. So
    // "1c6c_c806_02_0001_0080.sock" and "1c6c_c806_02_000c_0001.sock" both get "/bus/1c6c_c806_02"
    // and count as two collections of one interface.
    info.interfaceKey = "/bus/" + name.substr(0, 12);
    return info;
}

struct Naming {
    const char* name;
    std::vector<platform::HidInterfaceInfo> entries;
    std::vector<std::string> names;
};

// Interface 10 is spelled MI_0A, and an interface number of -1 leaves the MI_ part out. In both
// collection rows, COL01 goes to the entry listed first, whatever its usage.
const Naming kNamings[] = {
    {"Interfaces",
     {node("/dev/hidraw0", PID_ZEPHYK, 0), node("/dev/hidraw1", PID_ZEPHYK, 1),
      node("/dev/hidraw2", PID_ZEPHYK, 10)},
     {"VID_1C6C&PID_E002&MI_00#/DEV/HIDRAW0", "VID_1C6C&PID_E002&MI_01#/DEV/HIDRAW1",
      "VID_1C6C&PID_E002&MI_0A#/DEV/HIDRAW2"}},
    {"NoInterfaceNumber", {node("/dev/hidraw7", PID_BLE_NUMPAD, -1)}, {"VID_1C6C&PID_E001#/DEV/HIDRAW7"}},
    // hidraw: one node, listed once per top-level collection.
    {"CollectionsOfOneNode",
     {node("/dev/hidraw1", PID_HARVEX3389, 1),
      withUsage(node("/dev/hidraw2", PID_HARVEX3389, 2), 0x000C, 0x0001),
      withUsage(node("/dev/hidraw2", PID_HARVEX3389, 2), 0x0001, 0x0080)},
     {"VID_1C6C&PID_C806&MI_01#/DEV/HIDRAW1", "VID_1C6C&PID_C806&MI_02&COL01#/DEV/HIDRAW2",
      "VID_1C6C&PID_C806&MI_02&COL02#/DEV/HIDRAW2"}},
    // The virtual bus: one socket per collection.
    {"CollectionsOfOneInterfaceKey",
     {socket("1c6c_c806_01_ff00_0000.sock", 1, 0xFF00, 0),
      socket("1c6c_c806_02_0001_0080.sock", 2, 0x0001, 0x0080),
      socket("1c6c_c806_02_000c_0001.sock", 2, 0x000C, 0x0001)},
     {"VID_1C6C&PID_C806&MI_01#/BUS/1C6C_C806_01_FF00_0000.SOCK",
      "VID_1C6C&PID_C806&MI_02&COL01#/BUS/1C6C_C806_02_0001_0080.SOCK",
      "VID_1C6C&PID_C806&MI_02&COL02#/BUS/1C6C_C806_02_000C_0001.SOCK"}},
    // Two of the same device side by side are two interfaces, not two collections.
    {"TwoAlikeDevices",
     {node("/dev/hidraw3", BOOT_PID, 0, 1, BOOT_VID), node("/dev/hidraw4", BOOT_PID, 0, 1, BOOT_VID)},
     {"VID_060B&PID_2320&MI_00#/DEV/HIDRAW3", "VID_060B&PID_2320&MI_00#/DEV/HIDRAW4"}},
    {"UpperCase", {node("/run/bus/Dev", PID_ZEPHYK, 1)}, {"VID_1C6C&PID_E002&MI_01#/RUN/BUS/DEV"}},
};

// Lets gtest print a row by its name rather than by its bytes.
void PrintTo(const Naming& row, std::ostream* out) {
    *out << row.name;
}

class Names : public WatcherTest, public ::testing::WithParamInterface<Naming> {};

TEST_P(Names, CarryInterfaceAndCollection) {
    backend->entries = GetParam().entries;
    watcher.Poll();
    std::vector<std::string> names;
    for (const DeviceNode& present : watcher.Present())
        names.push_back(present.Name().toStdString());
    EXPECT_EQ(names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Table, Names, ::testing::ValuesIn(kNamings),
                         [](const ::testing::TestParamInfo<Naming>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
