#include "device/hid_transport.h"

#include "platform/clock.h"
#include "platform/device_lock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <optional>
#include <set>

#include <QDebug>

namespace {

std::atomic<std::chrono::milliseconds::rep> g_testTransferTimeoutMs{0};

std::chrono::milliseconds transferTimeout() {
    if (const auto forTests = g_testTransferTimeoutMs.load(); forTests > 0)
        return std::chrono::milliseconds(forTests);
    return platform::Clock::scaled(std::chrono::milliseconds(CHidCmd::kTransferTimeoutMs));
}

// The path that last answered for each device id: a block of 75 pieces must not cost 75
// enumerations. A path is trusted only for a short while after an enumeration showed it
// under the id: a device node that went away may come back as another device (a boot loader
// after a reset, another device plugged in), and a command must never reach that one.
class AnsweringPaths {
public:
    struct Answering {
        std::string path;
        QString serialNumber;
        platform::HidNodeStamp stamp;
    };

    Answering find(DeviceId id) {
        std::lock_guard lock(m_mutex);
        const auto it = m_paths.find(id);
        if (it == m_paths.end())
            return {};
        if (std::chrono::steady_clock::now() - it->second.confirmed > trustPeriod()) {
            m_paths.erase(it);
            return {};
        }
        return it->second.answering;
    }
    void remember(DeviceId id, Answering answering) {
        std::lock_guard lock(m_mutex);
        m_paths[id] = {std::move(answering), std::chrono::steady_clock::now()};
    }
    void forget(DeviceId id) {
        std::lock_guard lock(m_mutex);
        m_paths.erase(id);
    }

private:
    struct Entry {
        Answering answering;
        std::chrono::steady_clock::time_point confirmed;
    };
    static std::chrono::milliseconds trustPeriod() {
        return platform::Clock::scaled(std::chrono::milliseconds(kRememberedPathTrustMs));
    }

    std::mutex m_mutex;
    std::map<DeviceId, Entry> m_paths;
};

AnsweringPaths& answeringPaths() {
    static AnsweringPaths paths;
    return paths;
}

// A permission problem is told once per device node, not at every probe.
void warnOnce(const std::string& path, const QString& message) {
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    if (told.insert(path).second)
        qWarning().noquote() << message;
}

// The last refusal of each device id, until an open of it succeeds.
class OpenRefusals {
public:
    std::optional<HidOpenRefusal> find(DeviceId id) {
        std::lock_guard lock(m_mutex);
        const auto it = m_refusals.find(id);
        if (it == m_refusals.end())
            return std::nullopt;
        return it->second;
    }
    void remember(DeviceId id, HidOpenRefusal refusal) {
        std::lock_guard lock(m_mutex);
        m_refusals[id] = std::move(refusal);
    }
    void forget(DeviceId id) {
        std::lock_guard lock(m_mutex);
        m_refusals.erase(id);
    }

private:
    std::mutex m_mutex;
    std::map<DeviceId, HidOpenRefusal> m_refusals;
};

OpenRefusals& openRefusals() {
    static OpenRefusals refusals;
    return refusals;
}

} // namespace

std::optional<HidOpenRefusal> LastHidOpenRefusal(DeviceId deviceId) {
    return openRefusals().find(deviceId);
}

void CHidCmd::SetTransferTimeoutForTesting(std::chrono::milliseconds timeout) {
    g_testTransferTimeoutMs = timeout.count();
}

CHidIO::~CHidIO() {
    Close();
}

bool CHidIO::Open(WORD vendorId, WORD productId) {
    Close();
    m_openError.clear();
    m_serialNumber.clear();
    m_stamp = {};
    const DeviceId id = makeDeviceId(vendorId, productId);
    m_deviceLock = platform::lockDevice(vendorId, productId);
    platform::HidBackend& backend = platform::hidBackend();

    m_vendorId = vendorId;
    m_productId = productId;

    const AnsweringPaths::Answering remembered = answeringPaths().find(id);
    if (!remembered.path.empty()) {
        m_connection = platform::connectionOf(backend.open(remembered.path));
        if (m_connection) {
            m_path = remembered.path;
            m_serialNumber = remembered.serialNumber;
            m_stamp = remembered.stamp;
            openRefusals().forget(id);
            return true;
        }
        answeringPaths().forget(id);
    }

    const auto interfaces = backend.enumerate(vendorId, productId);
    bool present = false;
    for (const auto& info : interfaces) {
        if (info.vendorId != vendorId || info.productId != productId)
            continue;
        present = true;
        // Only the vendor collection (usage 0) carries the command reports; the first one
        // listed is taken, as a second device with the same ids is not considered.
        if (info.usage != 0)
            continue;
        auto opened = backend.open(info.path);
        if (opened) {
            m_connection = std::move(opened).value();
            m_path = info.path;
            m_serialNumber = QString::fromStdString(info.serialNumber);
            m_stamp = info.stamp;
            answeringPaths().remember(id, {m_path, m_serialNumber, m_stamp});
            openRefusals().forget(id);
        } else if (*opened.detail() == platform::HidOpenFault::Refused) {
            m_openError = opened.message();
            warnOnce(info.path, m_openError);
            openRefusals().remember(id, {info.path, m_openError});
        }
        return true;
    }
    if (!present) {
        m_deviceLock = {};
        openRefusals().forget(id);
    }
    return present;
}

bool CHidIO::Reconnect() {
    m_connection.reset();
    if (m_path.empty() || !m_deviceLock.owns_lock())
        return false;
    platform::HidBackend& backend = platform::hidBackend();
    // A node that went away may come back as another device, even at the same path and with
    // the same ids (a twin without a serial number, a hidraw number given out again): only
    // the node opened, by its stamp, is still this device's vendor collection.
    const auto interfaces = backend.enumerate(m_vendorId, m_productId);
    const bool listed = std::any_of(interfaces.begin(), interfaces.end(), [this](const auto& info) {
        return info.path == m_path && info.stamp == m_stamp && info.vendorId == m_vendorId &&
               info.productId == m_productId && info.usage == 0;
    });
    if (listed)
        m_connection = platform::connectionOf(backend.open(m_path));
    if (!m_connection)
        answeringPaths().forget(makeDeviceId(m_vendorId, m_productId));
    return m_connection != nullptr;
}

void CHidIO::Close() {
    m_connection.reset();
    m_path.clear();
    if (m_deviceLock.owns_lock())
        m_deviceLock.unlock();
    m_deviceLock = {};
}

bool CHidCmd::WriteReport(std::span<const BYTE> data, DWORD& sent) {
    sent = 0;
    std::fill(m_Report.begin(), m_Report.end(), BYTE{0xCC});
    m_Report[0] = 0;
    const std::size_t length = std::min(data.size(), platform::kHidPayloadSize);
    std::copy_n(data.begin(), length, m_Report.begin() + 1);

    platform::HidConnection* connection = m_Io.Connection();
    if (connection == nullptr) {
        m_lastError = ENODEV;
        return false;
    }
    const platform::HidTransfer transfer = connection->write(m_Report, transferTimeout());
    if (const int error = platform::hidTransferError(transfer); error != 0) {
        m_lastError = error;
        return false;
    }
    sent = static_cast<DWORD>(transfer.value() - 1);
    return true;
}

bool CHidCmd::ReadReport(std::span<BYTE, HID_REPLY_PACKET_SIZE> out, DWORD& got) {
    got = 0;
    // A short reply must never be read as the rest of an earlier one.
    m_Report.fill(0);
    platform::HidConnection* connection = m_Io.Connection();
    if (connection == nullptr) {
        m_lastError = ENODEV;
        return false;
    }
    const platform::HidTransfer transfer = connection->read(m_Report, transferTimeout());
    if (const int error = platform::hidTransferError(transfer); error != 0) {
        m_lastError = error;
        return false;
    }
    const auto count =
        std::min<std::size_t>(static_cast<std::size_t>(transfer.value()), platform::kHidReportSize);
    got = static_cast<DWORD>(count);
    std::copy_n(m_Report.begin() + 1, count - 1, out.begin());
    return true;
}

void ForgetHidDevicePath(DeviceId deviceId) {
    answeringPaths().forget(deviceId);
}

bool FindHidDevice(DeviceId deviceId) {
    const WORD vendorId = deviceVendorId(deviceId);
    const WORD productId = deviceProductId(deviceId);
    const auto interfaces = platform::hidBackend().enumerate(vendorId, productId);
    return std::any_of(interfaces.begin(), interfaces.end(), [&](const platform::HidInterfaceInfo& info) {
        return info.vendorId == vendorId && info.productId == productId;
    });
}
