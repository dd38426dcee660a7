#pragma once

#include "device/hid_protocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

// One HID interface as the watcher reports it.
struct DeviceNode {
    std::string path;
    WORD vendorId = 0;
    WORD productId = 0;
    int interfaceNumber = -1; // -1: the system gives none (a device that is not on USB)
    WORD usagePage = 0;
    WORD usage = 0;
    int collection = 0; // 1-based top-level collection within the interface; 0 when it has one

    DeviceId Id() const { return makeDeviceId(vendorId, productId); }
    // The name the windows compare: "VID_1C6C&PID_E002&MI_01&COL02#<PATH>" in upper case;
    // "&MI_xx" only for multi-interface devices, "&COLnn" only for multi-collection ones.
    QString Name() const;

    friend bool operator==(const DeviceNode&, const DeviceNode&) = default;
};

// The ids as names carry them: "VID_1C6C&PID_E002".
QString deviceNameIds(WORD vendorId, WORD productId);

// The program's one device watcher: compares one enumeration per change for all windows and
// reports arrivals and removals, keyed by path and vendor:product. A node that went away and
// came back under the same path between two enumerations (hidraw node numbers are reused) is
// reported gone and back. It enumerates when the HID backend's monitor tells of a change
// (udev, inotify on the virtual bus), so nothing wakes the program while nothing changes;
// where the backend has none it polls slowly and says so in the log. User-interface thread
// only.
class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    // Tests may make watchers of their own; the program uses Instance().
    DeviceWatcher();
    ~DeviceWatcher() override;

    // The program-wide watcher; made on first use, following changes while anyone watches.
    static DeviceWatcher& Instance();

    using Handler = std::function<void(const DeviceNode& node)>;
    // Tells receiver about nodes whose ids are in ids (all nodes when ids is empty), for as
    // long as receiver lives or until Unwatch. Nodes present now are not arrivals.
    // Each call adds a watch; Unwatch ends all of the receiver's. Handlers run from Poll or
    // the event loop, never inside Watch; either handler may be empty.
    void Watch(QObject* receiver, std::vector<DeviceId> ids, Handler onArrival, Handler onRemoval);
    void Unwatch(QObject* receiver);

    // The nodes present at the last enumeration.
    const std::vector<DeviceNode>& Present() const;

    // Enumerates and reports now (also what a change or the fallback poll does).
    void Poll();

    // Whether changes are followed by the backend's monitor (false: by the fallback poll, or
    // not at all while nobody watches).
    bool FollowsEvents() const;

    // The fallback poll's period in program time (the clock's scale applies), for backends
    // that tell no changes.
    static constexpr int kFallbackPollPeriodMs = 1000;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
