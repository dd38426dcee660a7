/*
 * Adapts hidapi to HidBackend. enumerate copies hidapi's device list into HidInterfaceInfo entries
 * and adds each node's stamp; open wraps a hid_device in a connection that closes it when
 * destroyed. When hidapi cannot open a node, a plain open of the node decides the result. A
 * permission error gets a message on installing a udev rule, and anything else counts as a device
 * that is gone. Change watching goes to udev's hidraw monitor, and hid_init and hid_exit bracket
 * the backend's life.
 */
#include "platform/hidapi_backend.h"

#include "platform/hid_change_monitor.h"
#include "platform/hid_node_stamp.h"
#include "platform/udev_rule.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QString>
#include <hidapi/hidapi.h>

namespace platform {
namespace {

class HidapiConnection final : public HidConnection {
public:
    explicit HidapiConnection(hid_device* device) : m_device(device) {}
    ~HidapiConnection() override { hid_close(m_device); }
    HidapiConnection(const HidapiConnection&) = delete;
    HidapiConnection& operator=(const HidapiConnection&) = delete;

    HidTransfer write(const HidReport& report, std::chrono::milliseconds) override {
        // hidraw writes are bounded by the kernel's own USB time-out.
        const int sent = hid_write(m_device, report.data(), report.size());
        if (sent < 0)
            return hidTransferFailed(errno);
        return hidTransferred(sent);
    }

    HidTransfer read(HidReport& report, std::chrono::milliseconds timeout) override {
        // The devices use no numbered reports, so hidraw hands over the payload alone.
        report[0] = 0;
        const int got =
            hid_read_timeout(m_device, report.data() + 1, kHidPayloadSize, static_cast<int>(timeout.count()));
        if (got < 0)
            return hidTransferFailed(errno);
        // hid_read_timeout returns 0 when the time ran out with no report.
        if (got == 0)
            return hidTransferFailed(ETIMEDOUT);
        // The id byte is counted too, so a full 64-byte payload gives 65, the size of HidReport.
        return hidTransferred(got + 1);
    }

private:
    hid_device* m_device;
};

} // namespace

std::string hidPermissionMessage(const std::string& deviceNode) {
    // The folder of the running executable, resolved through /proc/self/exe, is what
    // installedUdevRule is given.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return "No permission to open the device node " + deviceNode +
           ", so nothing can be read from the device or written to it.\n\n" +
           udevRuleSteps(installedUdevRule(program)).toStdString() +
           "then unplug the device and plug it in again.";
}

HidapiBackend::HidapiBackend() {
    // Paired with hid_exit in the destructor.
    hid_init();
}

HidapiBackend::~HidapiBackend() {
    hid_exit();
}

std::vector<HidInterfaceInfo> HidapiBackend::enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<HidInterfaceInfo> found;
    hid_device_info* list = hid_enumerate(vendorId, productId);
    // hid_free_enumeration frees the list, so every string is copied out before it runs.
    for (const hid_device_info* entry = list; entry != nullptr; entry = entry->next) {
        HidInterfaceInfo info;
        info.path = entry->path != nullptr ? entry->path : "";
        info.vendorId = entry->vendor_id;
        info.productId = entry->product_id;
        info.interfaceNumber = entry->interface_number;
        info.usagePage = entry->usage_page;
        info.usage = entry->usage;
        // The node is stamped at listing time, so a node made again under the same path can be
        // told from the one listed here.
        info.stamp = hidNodeStamp(info.path);
        if (entry->serial_number != nullptr)
            info.serialNumber = QString::fromWCharArray(entry->serial_number).toStdString();
        found.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<HidChangeMonitor> HidapiBackend::watchChanges(std::string& why) {
    return watchHidrawNodes(why);
}

HidOpenResult HidapiBackend::open(const std::string& path) {
    errno = 0;
    hid_device* device = hid_open_path(path.c_str());
    if (device == nullptr) {
        // Opened as hidapi opens it, so that the answer is the one the open got, under the
        // permissions this thread opens with.
        const int probe = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        const int error = errno;
        // A node that opens here was turned down by hidapi for some other reason. That case is
        // reported as Gone, with no message.
        if (probe >= 0)
            ::close(probe);
        else if (error == EACCES || error == EPERM)
            return hidOpenRefused(QString::fromStdString(hidPermissionMessage(path)));
        return hidOpenGone();
    }
    // Converted to the base pointer that HidOpenResult holds.
    return std::unique_ptr<HidConnection>(std::make_unique<HidapiConnection>(device));
}

} // namespace platform
