#pragma once

// A watcher of the test's own over a HID backend whose enumeration the test writes, and a
// receiver that notes what it hears.

#include "device/device_watcher.h"
#include "platform/hid_backend.h"

#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <gtest/gtest.h>

namespace watchertest {

// One entry of an enumeration; life tells one appearance of the node from the next.
inline platform::HidInterfaceInfo node(const std::string& path, WORD productId, int interfaceNumber,
                                       std::uint64_t life = 1, WORD vendorId = HID_VID) {
    platform::HidInterfaceInfo info;
    info.path = path;
    info.vendorId = vendorId;
    info.productId = productId;
    info.interfaceNumber = interfaceNumber;
    info.usagePage = 0xFF00;
    info.stamp.inode = life;
    return info;
}

inline platform::HidInterfaceInfo withUsage(platform::HidInterfaceInfo info, WORD usagePage, WORD usage) {
    info.usagePage = usagePage;
    info.usage = usage;
    return info;
}

class ListedBackend final : public platform::HidBackend {
public:
    std::vector<platform::HidInterfaceInfo> entries;
    int enumerations = 0;

    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override {
        ++enumerations;
        std::vector<platform::HidInterfaceInfo> found;
        for (const auto& info : entries)
            if ((vendorId == 0 && productId == 0) ||
                (info.vendorId == vendorId && info.productId == productId))
                found.push_back(info);
        return found;
    }
    platform::HidOpenResult open(const std::string&) override { return platform::hidOpenGone(); }
};

// "+NAME" for an arrival, "-NAME" for a removal, in the order heard.
class Listener : public QObject {
public:
    void listen(DeviceWatcher& watcher, std::vector<DeviceId> ids) {
        watcher.Watch(
            this, std::move(ids),
            [this](const DeviceNode& node) { heard.push_back("+" + node.Name().toStdString()); },
            [this](const DeviceNode& node) { heard.push_back("-" + node.Name().toStdString()); });
    }
    std::vector<std::string> heard;
};

// What a receiver heard, without the paths.
inline std::vector<std::string> withoutPaths(const std::vector<std::string>& heard) {
    std::vector<std::string> names;
    for (const std::string& entry : heard)
        names.push_back(entry.substr(0, entry.find('#')));
    return names;
}

class WatcherTest : public ::testing::Test {
protected:
    WatcherTest() { platform::setHidBackendForTesting(backend); }
    ~WatcherTest() override { platform::setHidBackendForTesting(nullptr); }

    std::shared_ptr<ListedBackend> backend = std::make_shared<ListedBackend>();
    DeviceWatcher watcher;
};

} // namespace watchertest
