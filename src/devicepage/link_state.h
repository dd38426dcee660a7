#pragma once

#include "device/device_watcher.h"

#include <set>
#include <string>
#include <vector>

// Where a page's own device is: answering in its application, waiting in a boot loader the
// page can flash it through, or away.
enum class LinkState { Absent, Application, BootLoader };

const char* linkStateName(LinkState state);

// One HID interface of a device, as the system numbers it: MI_xx, and COLnn within it. A
// collection of 0 stands for any of the interface's collections: the hidraw nodes of a real
// system show one node per interface, the virtual bus one per collection.
struct OwnInterface {
    int interfaceNumber = 0;
    int collection = 0;
    friend bool operator==(const OwnInterface&, const OwnInterface&) = default;
};

// The keyboards and keypads: the keyboard and vendor interfaces, MI_00 and MI_01.
inline const std::vector<OwnInterface> kKeyboardInterfaces{{0, 0}, {1, 0}};
// The mice: MI_00, MI_01 and MI_02, the third with any of its collections (a hidraw node
// stands for the whole interface). Which of them carries the vendor collection is left to the
// mouse.
inline const std::vector<OwnInterface> kMouseInterfaces{{0, 0}, {1, 0}, {2, 0}};

// The link state of one device, from the arrivals and removals of its interfaces.
// Application once every one of its own interfaces is present and a vendor collection of its
// ids (usage 0, the one the command layer opens) is listed on any interface, and until none
// of its own interfaces is; without them, BootLoader while a node of one of the boot-loader
// ids is present, else Absent. A system may list an interface's collections one by one: a
// page that reads at once must find the vendor collection there. Nodes of other devices, and
// interfaces of its own ids that are not its own, change nothing but by carrying that
// vendor collection.
class LinkTracker {
public:
    LinkTracker(DeviceId applicationId, std::vector<DeviceId> bootLoaderIds,
                std::vector<OwnInterface> interfaces);

    // Starts over from the nodes present now.
    void Reset(const std::vector<DeviceNode>& present);
    // Each gives true when the state changed.
    bool Arrived(const DeviceNode& node);
    bool Removed(const DeviceNode& node);

    LinkState State() const { return m_state; }
    bool IsOwn(const DeviceNode& node) const;
    bool IsBootLoader(const DeviceNode& node) const;
    // The ids to watch: the application id and the boot-loader ids.
    std::vector<DeviceId> WatchedIds() const;

private:
    bool Update();

    DeviceId m_applicationId;
    std::vector<DeviceId> m_bootLoaderIds;
    std::vector<OwnInterface> m_interfaces;
    // Paths of the present nodes, per own interface, of the vendor collections of its ids,
    // and of the boot loaders.
    std::vector<std::set<std::string>> m_ownPaths;
    std::set<std::string> m_commandPaths;
    std::set<std::string> m_bootPaths;
    LinkState m_state = LinkState::Absent;
};
