/*
 * Exercises the watchers that wake when HID devices come or go. watchVirtualHidBusFolder watches a
 * folder of socket files and makes its descriptor readable when something changes. takeEvents
 * drains the events and says whether any named a device socket, and working says whether the watch
 * still stands. The folder may be missing at first, or removed and made again. The backend tests
 * check that the virtual bus hands out such a monitor, and that hidraw nodes are watched through
 * udev only where udev runs.
 */
#include "platform/hid_change_monitor.h"
#include "platform/virtual_hid_bus.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A name the bus counts as a device socket; the steps below create, rename and remove it.
constexpr const char* kSocketName = "1c6c_e002_01_ff00_0000.sock";

// Polls the monitor's descriptor for input for up to waitMs milliseconds; zero checks without
// waiting.
bool readable(const platform::HidChangeMonitor& monitor, int waitMs = 0) {
    pollfd entry{monitor.descriptor(), POLLIN, 0};
    return ::poll(&entry, 1, waitMs) == 1;
}

// Creates or truncates the file and writes one byte, enough to raise a folder event.
void touch(const fs::path& path) {
    std::ofstream(path).put('x');
}

class BusFolderMonitor : public testing::Test {
protected:
    // Fails the current test with the reason when no monitor can be made, but still returns the
    // null pointer so the caller's ASSERT stops the test.
    std::unique_ptr<platform::HidChangeMonitor> watch(const fs::path& folder) {
        std::string why;
        auto monitor = platform::watchVirtualHidBusFolder(folder.string(), why);
        EXPECT_NE(monitor, nullptr) << why;
        return monitor;
    }

    // QTemporaryDir deletes the folder and everything in it when the fixture ends.
    QTemporaryDir m_root;
    fs::path root() const { return m_root.path().toStdString(); }
};

TEST_F(BusFolderMonitor, QuietUntilASocketNameComesOrGoes) {
    const fs::path bus = root() / "bus";
    fs::create_directory(bus);
    auto monitor = watch(bus);
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->working());
    EXPECT_FALSE(readable(*monitor));

    // Files that enumeration skips (a socket bound under a temporary name, state files) wake
    // the descriptor but are no change.
    touch(bus / "state.bin");
    touch(bus / ".1c6c_e002_01_ff00_0000.sock.tmp");
    // These files still make the descriptor readable, but takeEvents drains them and returns
    // false, leaving the descriptor quiet.
    ASSERT_TRUE(readable(*monitor, 1000));
    EXPECT_FALSE(monitor->takeEvents());
    EXPECT_FALSE(readable(*monitor));

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"renamed into place",
         [&] { fs::rename(bus / ".1c6c_e002_01_ff00_0000.sock.tmp", bus / kSocketName); }},
        {"removed", [&] { fs::remove(bus / kSocketName); }},
        {"made", [&] { touch(bus / kSocketName); }},
        {"renamed away", [&] { fs::rename(bus / kSocketName, root() / kSocketName); }},
    };
    // Each change must wake the monitor within a second and report a change. Each step must also
    // leave nothing unread, so that the next step starts quiet.
    for (const Step& step : steps) {
        step.change();
        ASSERT_TRUE(readable(*monitor, 1000)) << step.what;
        EXPECT_TRUE(monitor->takeEvents()) << step.what;
        EXPECT_FALSE(readable(*monitor)) << step.what;
    }
}

// The bus folder is missing when the watch starts. Its creation is reported, and after that,
// changes inside it are seen.
TEST_F(BusFolderMonitor, AwaitsAFolderThatIsNotThereYetAndOneMadeAgain) {
    const fs::path bus = root() / "bus";
    auto monitor = watch(bus);
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->working());

    fs::create_directory(bus);
    ASSERT_TRUE(readable(*monitor, 1000));
    EXPECT_TRUE(monitor->takeEvents());
    touch(bus / kSocketName);
    ASSERT_TRUE(readable(*monitor, 1000)) << "the folder is watched once it is there";
    EXPECT_TRUE(monitor->takeEvents());

    // Removed with its sockets, then made again.
    fs::remove_all(bus);
    ASSERT_TRUE(readable(*monitor, 1000));
    EXPECT_TRUE(monitor->takeEvents());
    EXPECT_TRUE(monitor->working());
    fs::create_directory(bus);
    ASSERT_TRUE(readable(*monitor, 1000));
    EXPECT_TRUE(monitor->takeEvents());
    touch(bus / kSocketName);
    ASSERT_TRUE(readable(*monitor, 1000));
    EXPECT_TRUE(monitor->takeEvents());
}

// When the parent goes too, the removal is still reported, and then working turns false.
TEST_F(BusFolderMonitor, StopsWorkingWhenTheFolderAndItsParentAreGone) {
    const fs::path parent = root() / "parent";
    const fs::path bus = parent / "bus";
    fs::create_directories(bus);
    auto monitor = watch(bus);
    ASSERT_TRUE(monitor);
    fs::remove_all(parent);
    ASSERT_TRUE(readable(*monitor, 1000));
    EXPECT_TRUE(monitor->takeEvents());
    EXPECT_FALSE(monitor->working());
}

// With neither the folder nor its parent present, no monitor is made, and the reason says it
// cannot watch.
TEST_F(BusFolderMonitor, NothingWhereNeitherFolderNorParentIsThere) {
    std::string why;
    EXPECT_EQ(platform::watchVirtualHidBusFolder((root() / "no" / "bus").string(), why), nullptr);
    EXPECT_NE(why.find("cannot watch"), std::string::npos) << why;
}

TEST(HidBackends, TheVirtualBusIsWatchedByItsFolder) {
    QTemporaryDir folder;
    platform::VirtualHidBus bus(folder.path().toStdString());
    std::string why;
    const auto monitor = bus.watchChanges(why);
    ASSERT_NE(monitor, nullptr) << why;
    // The description names the folder being watched.
    EXPECT_NE(monitor->description().find(folder.path().toStdString()), std::string::npos);
}

TEST(HidBackends, HidrawNodesAreWatchedThroughUdevWhereItRuns) {
    std::string why;
    const auto monitor = platform::watchHidrawNodes(why);
    // Where udev's control socket is absent, no monitor is made, and the reason mentions udev.
    if (::access("/run/udev/control", F_OK) != 0) {
        // Without udev no one tells of nodes: the watcher polls and says why.
        EXPECT_EQ(monitor, nullptr);
        EXPECT_NE(why.find("udev"), std::string::npos) << why;
        return;
    }
    ASSERT_NE(monitor, nullptr) << why;
    EXPECT_GE(monitor->descriptor(), 0);
    EXPECT_TRUE(monitor->working());
}

} // namespace
