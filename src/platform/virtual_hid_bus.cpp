/*
 * Serves HID interfaces that are local sequenced-packet sockets in one folder, each socket's file
 * name carrying the interface's ids and an optional serial number. virtualHidSocketName and
 * parseVirtualHidSocketName write and read that name format. enumerate reads the folder through
 * the parser, filters by ids and sorts by path. open connects to one socket and hands its
 * descriptor to SocketConnection, which moves one report per packet and bounds each transfer with
 * poll.
 */
#include "platform/virtual_hid_bus.h"

#include "platform/clock.h"
#include "platform/hid_change_monitor.h"
#include "platform/hid_node_stamp.h"
#include "platform/hidapi_backend.h"
#include "platform/local_socket.h"
#include "platform/system_error.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// VVVV_PPPP_II_UUUU_SSSS.sock, its part up to the interface number, and the serial's limit.
constexpr std::size_t kSocketNameSize = 27;
// From the format: 4+1+4+1+2 gives 12 for "VVVV_PPPP_II", and 22 characters of ids plus the five
// of ".sock" give 27.
constexpr std::size_t kSocketNameInterfaceSize = 12;
constexpr std::size_t kSerialNumberSizeMax = 32;
constexpr std::string_view kSocketSuffix = ".sock";

// Only lowercase hex digits pass, matching what virtualHidSocketName writes, so "00AB" is refused;
// the check also makes from_chars take every digit instead of stopping early.
bool parseHex(const std::string& text, std::size_t offset, std::size_t digits, unsigned& value) {
    if (offset + digits > text.size())
        return false;
    for (std::size_t i = offset; i < offset + digits; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    const char* first = text.data() + offset;
    return std::from_chars(first, first + digits, value, 16).ec == std::errc();
}

class SocketConnection final : public HidConnection {
public:
    // Owns fd and closes it on destruction; copying is deleted so the descriptor is closed once.
    explicit SocketConnection(int fd) : m_fd(fd) {}
    ~SocketConnection() override { ::close(m_fd); }
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    // The first send never blocks; on EAGAIN it waits for POLLOUT up to timeout and tries once
    // more, and a second EAGAIN fails with errno. MSG_NOSIGNAL makes a closed peer an EPIPE error
    // instead of a signal.
    HidTransfer write(const HidReport& report, std::chrono::milliseconds timeout) override {
        // The socket almost always has room: wait only when it has not.
        ssize_t sent = ::send(m_fd, report.data(), report.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLOUT, timeout))
                return hidTransferFailed(m_lastError);
            sent = ::send(m_fd, report.data(), report.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (sent < 0)
            return hidTransferFailed(errno);
        return hidTransferred(static_cast<int>(sent));
    }

    HidTransfer read(HidReport& report, std::chrono::milliseconds timeout) override {
        if (!waitFor(POLLIN, timeout))
            return hidTransferFailed(m_lastError);
        // Each recv takes one packet; a packet longer than report is cut to its size and the rest
        // is discarded.
        const ssize_t got = ::recv(m_fd, report.data(), report.size(), 0);
        if (got < 0)
            return hidTransferFailed(errno);
        if (got == 0)
            return hidTransferFailed(ENODEV); // the device went away
        return hidTransferred(static_cast<int>(got));
    }

private:
    // Returns false with m_lastError set: errno when poll fails, ETIMEDOUT when nothing is ready
    // in time, ENODEV when only a hang-up or error is reported. An interrupted poll is retried
    // with the full timeout.
    bool waitFor(short events, std::chrono::milliseconds timeout) {
        pollfd entry{m_fd, events, 0};
        int ready = 0;
        do {
            ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) {
            m_lastError = errno;
            return false;
        }
        if (ready == 0) {
            m_lastError = ETIMEDOUT;
            return false;
        }
        // A hang-up with data still queued is read first; without data it is the end.
        if ((entry.revents & events) == 0) {
            m_lastError = ENODEV;
            return false;
        }
        return true;
    }

    int m_fd;
    int m_lastError = 0;
};

} // namespace

bool isVirtualHidSerialNumber(const std::string& serialNumber) {
    // One to 32 ASCII letters and digits, so a serial holds no '_', '.' or '/' and a name can be
    // split at fixed places.
    return !serialNumber.empty() && serialNumber.size() <= kSerialNumberSizeMax &&
           std::all_of(serialNumber.begin(), serialNumber.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

std::string virtualHidSocketName(const HidInterfaceInfo& info) {
    char name[64];
    // Vendor 0x1234, product 0xabcd, interface 1, usage page 0xff00, usage 1 and serial "A1" give
    // "1234_abcd_01_ff00_0001_A1.sock"; the interface is masked to two digits, and a serial that
    // fails the check is left out.
    std::snprintf(name, sizeof name, "%04x_%04x_%02x_%04x_%04x", info.vendorId, info.productId,
                  static_cast<unsigned>(info.interfaceNumber) & 0xFFu, info.usagePage, info.usage);
    std::string text = name;
    if (isVirtualHidSerialNumber(info.serialNumber))
        text += "_" + info.serialNumber;
    return text + std::string(kSocketSuffix);
}

std::optional<HidInterfaceInfo> parseVirtualHidSocketName(const std::string& fileName) {
    // VVVV_PPPP_II_UUUU_SSSS.sock or VVVV_PPPP_II_UUUU_SSSS_<serial>.sock
    if (fileName.size() < kSocketNameSize ||
        fileName.compare(fileName.size() - kSocketSuffix.size(), kSocketSuffix.size(), kSocketSuffix) != 0)
        return std::nullopt;
    std::string serialNumber;
    if (fileName.size() > kSocketNameSize) {
        // For a 30-character name the serial is substr(23, 2), between the '_' at 22 and ".sock";
        // a 28-character name leaves an empty serial, which is refused.
        serialNumber = fileName.substr(23, fileName.size() - kSocketNameSize - 1);
        if (fileName[22] != '_' || !isVirtualHidSerialNumber(serialNumber))
            return std::nullopt;
    } else if (fileName.compare(22, 5, kSocketSuffix) != 0) {
        return std::nullopt;
    }
    // The ids start at 0, 5, 10, 13 and 18, with separators at 4, 9, 12 and 17.
    if (fileName[4] != '_' || fileName[9] != '_' || fileName[12] != '_' || fileName[17] != '_')
        return std::nullopt;
    unsigned vendor = 0, product = 0, interfaceNumber = 0, usagePage = 0, usage = 0;
    if (!parseHex(fileName, 0, 4, vendor) || !parseHex(fileName, 5, 4, product) ||
        !parseHex(fileName, 10, 2, interfaceNumber) || !parseHex(fileName, 13, 4, usagePage) ||
        !parseHex(fileName, 18, 4, usage))
        return std::nullopt;
    HidInterfaceInfo info;
    info.vendorId = static_cast<std::uint16_t>(vendor);
    info.productId = static_cast<std::uint16_t>(product);
    info.interfaceNumber = static_cast<int>(interfaceNumber);
    info.usagePage = static_cast<std::uint16_t>(usagePage);
    info.usage = static_cast<std::uint16_t>(usage);
    info.serialNumber = std::move(serialNumber);
    return info;
}

VirtualHidBus::VirtualHidBus(std::string folder, std::chrono::milliseconds connectTimeout)
    : m_folder(std::move(folder)), m_connectTimeout(connectTimeout) {}

std::vector<HidInterfaceInfo> VirtualHidBus::enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<HidInterfaceInfo> found;
    DIR* directory = ::opendir(m_folder.c_str());
    if (directory == nullptr)
        return found;
    // "." and ".." and any other name that does not parse are skipped; a folder that cannot be
    // opened gives an empty list.
    while (const dirent* entry = ::readdir(directory)) {
        auto info = parseVirtualHidSocketName(entry->d_name);
        if (!info)
            continue;
        // Both ids zero lists every socket; otherwise both must match, so vendor 0x1234 with
        // product 0 finds only product 0.
        if ((vendorId != 0 || productId != 0) && (info->vendorId != vendorId || info->productId != productId))
            continue;
        // For "1234_abcd_01_ff00_0001_A1.sock" the key is the folder plus "/1234_abcd_01_A1"; with
        // no serial it ends in '_'.
        info->path = m_folder + "/" + entry->d_name;
        // Each collection has a socket of its own; the name up to the interface number, with
        // the unit's serial number, names the interface.
        info->interfaceKey = m_folder + "/" + std::string(entry->d_name).substr(0, kSocketNameInterfaceSize) +
                             "_" + info->serialNumber;
        info->stamp = hidNodeStamp(info->path);
        found.push_back(std::move(*info));
    }
    ::closedir(directory);
    // A folder lists in no fixed order; the bus lists by name, as a system lists by port.
    std::sort(found.begin(), found.end(),
              [](const HidInterfaceInfo& a, const HidInterfaceInfo& b) { return a.path < b.path; });
    return found;
}

std::unique_ptr<HidChangeMonitor> VirtualHidBus::watchChanges(std::string& why) {
    return watchVirtualHidBusFolder(m_folder, why);
}

HidOpenResult VirtualHidBus::open(const std::string& path) {
    sockaddr_un address{};
    if (!localSocketAddress(QByteArray::fromStdString(path), address)) {
        return hidOpenRefused(QStringLiteral("The device path is too long for a local socket: %1")
                                  .arg(QString::fromStdString(path)));
    }
    // The steps run in order: address, socket, send time-out, connect, then the time-out is reset;
    // each failure closes fd before returning. The connect time-out is held to at least 1 ms,
    // since the same call with zero is used below to drop the limit.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return hidOpenRefused(QStringLiteral("Cannot create a socket: %1").arg(systemErrorText(errno)));
    }
    // A device whose queue of connections is full makes connect wait; the send time-out
    // bounds that wait (local sockets have no connection in progress to poll for).
    if (!setSendTimeout(fd, std::max(Clock::scaled(m_connectTimeout), std::chrono::milliseconds(1)))) {
        const QString why = QStringLiteral("Cannot set up a socket: %1").arg(systemErrorText(errno));
        ::close(fd);
        return hidOpenRefused(why);
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        // A refused permission and a connect that timed out or was interrupted are reported with
        // text; every other error, such as a missing socket, counts as a device gone.
        if (error == EACCES)
            return hidOpenRefused(QString::fromStdString(hidPermissionMessage(path)));
        if (error == EAGAIN || error == EINTR)
            return hidOpenRefused(QStringLiteral("The device at %1 did not take the connection in time.")
                                      .arg(QString::fromStdString(path)));
        // A socket that vanished is a device that went away, not an error to show.
        return hidOpenGone();
    }
    // Writes wait by poll, with the time-out of each transfer.
    setSendTimeout(fd, std::chrono::milliseconds(0));
    // From here the connection owns fd.
    return std::unique_ptr<HidConnection>(std::make_unique<SocketConnection>(fd));
}

} // namespace platform
