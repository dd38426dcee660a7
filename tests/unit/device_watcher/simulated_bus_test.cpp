#include "devsim/simulator.h"
#include "support/simulated_bus.h"
#include "unit/device_watcher/watcher_fixture.h"

#include <thread>

using namespace watchertest;

namespace {

TEST(SimulatedBus, DeviceRestartedBetweenTwoPollsIsGoneAndBack) {
    testsupport::SimulatedBus bus;
    devsim::Device& zephyk = bus.simulator().addDevice(devsim::Product::Zephyk);
    devsim::Device& split = bus.simulator().addDevice(devsim::Product::Split);
    DeviceWatcher watcher;
    Listener listener;
    listener.listen(watcher, {makeDeviceId(HID_VID, PID_ZEPHYK)});

    // Its sockets come back under the same paths. A restart takes a moment, as a real one
    // does: the file system may hand the freed inode out again, but not the birth time.
    zephyk.unplug();
    split.unplug();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    zephyk.plugIn();
    watcher.Poll();

    EXPECT_EQ(withoutPaths(listener.heard),
              (std::vector<std::string>{"-VID_1C6C&PID_E002&MI_00", "-VID_1C6C&PID_E002&MI_01",
                                        "+VID_1C6C&PID_E002&MI_00", "+VID_1C6C&PID_E002&MI_01"}));
}

TEST(SimulatedBus, MouseCollectionsAreNumbered) {
    testsupport::SimulatedBus bus;
    bus.simulator().addDevice(devsim::Product::Harvex3389);
    DeviceWatcher watcher;
    watcher.Poll();
    std::vector<std::string> names;
    for (const DeviceNode& node : watcher.Present())
        names.push_back(node.Name().toStdString());
    EXPECT_EQ(withoutPaths(names),
              (std::vector<std::string>{"VID_1C6C&PID_C806&MI_00", "VID_1C6C&PID_C806&MI_01",
                                        "VID_1C6C&PID_C806&MI_02&COL01", "VID_1C6C&PID_C806&MI_02&COL02"}));
}

} // namespace
