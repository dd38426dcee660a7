#pragma once

#include "platform/hid_backend.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include <QObject>
#include <QString>

class QTimer;

// Tells its owner about HID interfaces that arrive, by comparing enumerations. The name
// handed on carries the ids as the system writes them ("VID_1C6C&PID_E002&MI_01") followed
// by the interface's path, in upper case. Interfaces present at the start are not arrivals.
class DeviceArrivalWatcher : public QObject {
public:
    using Handler = std::function<void(const QString& name)>;

    // Polls on the owner's thread every periodMs of program time.
    DeviceArrivalWatcher(QObject* owner, Handler onArrival, int periodMs = 200);

    // Compares one enumeration with the last one now (also what the timer does).
    void Poll();

    static QString InterfaceName(const platform::HidInterfaceInfo& info);
    // The ids part of a name: "VID_1C6C&PID_E002".
    static QString IdsText(std::uint16_t vendorId, std::uint16_t productId);

private:
    Handler m_onArrival;
    std::set<std::string> m_known;
    QTimer* m_timer;
};
