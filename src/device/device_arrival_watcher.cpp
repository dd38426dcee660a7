/*
 * Reports HID interfaces that appear between two enumerations. The constructor records the paths
 * already present, and a timer on the owner's thread calls Poll, which hands the names of new
 * paths to the handler.
 */
#include "device/device_arrival_watcher.h"

#include "platform/clock.h"

#include <QTimer>

DeviceArrivalWatcher::DeviceArrivalWatcher(QObject* owner, Handler onArrival, int periodMs)
    : QObject(owner), m_onArrival(std::move(onArrival)), m_timer(new QTimer(this)) {
    // Seeding the known paths here keeps interfaces that are already plugged in from being
    // reported by the first Poll.
    for (const platform::HidInterfaceInfo& info : platform::hidBackend().enumerate(0, 0))
        m_known.insert(info.path);
    connect(m_timer, &QTimer::timeout, this, [this] { Poll(); });
    m_timer->start(platform::Clock::scaledMs(periodMs));
}

QString DeviceArrivalWatcher::IdsText(std::uint16_t vendorId, std::uint16_t productId) {
    return QString::asprintf("VID_%04X&PID_%04X", vendorId, productId);
}

// For vendor 0x1C6C, product 0xE002 and interface 1, the name is "VID_1C6C&PID_E002&MI_01#"
// followed by the path, all upper-cased; a negative interface number leaves out the MI part.
QString DeviceArrivalWatcher::InterfaceName(const platform::HidInterfaceInfo& info) {
    QString name = IdsText(info.vendorId, info.productId);
    if (info.interfaceNumber >= 0)
        name += QString::asprintf("&MI_%02X", static_cast<unsigned>(info.interfaceNumber));
    return (name + QLatin1Char('#') + QString::fromStdString(info.path)).toUpper();
}

void DeviceArrivalWatcher::Poll() {
    std::set<std::string> present;
    std::vector<QString> arrived;
    for (const platform::HidInterfaceInfo& info : platform::hidBackend().enumerate(0, 0)) {
        present.insert(info.path);
        if (m_known.count(info.path) == 0)
            arrived.push_back(InterfaceName(info));
    }
    // A device that went away and came back arrives again.
    m_known = std::move(present);
    for (const QString& name : arrived)
        m_onArrival(name);
}
