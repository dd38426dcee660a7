/*
 * Runs the simulator's serving thread. The constructor creates the bus folder, an epoll set, an
 * eventfd and a timerfd, then starts run(), which waits on epoll, takes the one lock and hands
 * each ready key to dispatch(). Each interface layout gets a socket that is bound under a
 * temporary name and renamed into the bus folder. Reports on accepted connections pass through
 * readReports, receive and process, which apply the reply faults around handleCommand and send the
 * answer. Delayed replies, returns from a restart and late vendor collections wait in a
 * time-ordered multimap that armTimer keeps the timerfd aimed at, and each carries the device's
 * generation, which unplug raises, so events from before an unplug are dropped.
 */
#include "devsim/core.h"

#include "devsim/command_handler.h"
#include "platform/virtual_hid_bus.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

namespace devsim::detail {
namespace {

// How much earlier than due the timer wakes the serving thread: about the wake-up latency
// of an idle processor.
constexpr auto kEarlyWake = std::chrono::microseconds(200);

// Epoll keys for the eventfd and timerfd; listener and connection keys come from m_nextKey, which
// starts at 16, so they never collide with these.
constexpr std::uint64_t kWakeKey = 1;
constexpr std::uint64_t kTimerKey = 2;
constexpr int kListenBacklog = 64;
// At most this many ready descriptors per epoll_wait; the set is level-triggered, so any beyond it
// are reported again on the next call.
constexpr int kEventBatch = 64;

// Whether the interface shows a consumer control already: a late vendor collection then needs
// no stand-in there (two would share one socket name).
bool showsConsumerControl(const std::vector<InterfaceLayout>& layouts, int interfaceNumber) {
    const InterfaceLayout consumer = consumerControlCollection(interfaceNumber);
    return std::any_of(layouts.begin(), layouts.end(), [&](const InterfaceLayout& layout) {
        return layout.interfaceNumber == interfaceNumber && layout.usagePage == consumer.usagePage &&
               layout.usage == consumer.usage;
    });
}

// An unset filter matches every command code; a set one matches only its own code.
bool hits(const std::optional<std::uint8_t>& filter, std::uint8_t code) {
    return !filter || *filter == code;
}

std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool toAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, so a path exactly as long as the array is
    // refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// No EPOLLET is given, so readiness is level-triggered: a descriptor stays reported until it is
// drained.
bool watch(int epoll, int fd, std::uint64_t key, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

// Reports nobody will read are dropped first: closing a socket with unread data would
// show the program a reset connection instead of the end of the device.
void closeQuietly(int fd) {
    std::uint8_t sink[kReportSize];
    // Ends on 0 (peer closed) or -1 (nothing left, since MSG_DONTWAIT keeps it from blocking).
    while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
    ::close(fd);
}

// The kernel's receive stamp (wall clock) moved onto the simulator's clock; now when absent.
Clock::time_point arrivalTime(const msghdr& message) {
    // The wall clock is read before the simulator's, so a pause between the two readings
    // makes the estimate late, never early.
    timespec wall{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    const Clock::time_point now = Clock::now();
    // Only the first SOL_SOCKET/SCM_TIMESTAMPNS message counts; without one, now is returned.
    for (const cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(const_cast<msghdr*>(&message), const_cast<cmsghdr*>(header))) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
        // For example, a wall reading of 10.000300 s and a stamp of 10.000100 s give an age of 200
        // µs, so the arrival lands 200 µs before the steady-clock now.
        const auto age = std::chrono::seconds(wall.tv_sec - stamp.tv_sec) +
                         std::chrono::nanoseconds(wall.tv_nsec - stamp.tv_nsec);
        // A wall clock stepped meanwhile gives nonsense: fall back to now.
        if (age < Clock::duration::zero() || age > std::chrono::seconds(1))
            return now;
        return now - std::chrono::duration_cast<Clock::duration>(age);
    }
    return now;
}

} // namespace

Core::Core(std::string busFolder) : m_busFolder(std::move(busFolder)) {
    std::error_code error;
    // The error_code form turns a failure into the message below; an existing folder is not an
    // error.
    std::filesystem::create_directories(m_busFolder, error);
    if (error)
        throw std::runtime_error("Cannot create the bus folder " + m_busFolder + ": " + error.message());
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // Short-circuiting means watch is only tried once all three descriptors exist.
    if (m_epoll < 0 || m_wake < 0 || m_timer < 0 || !watch(m_epoll, m_wake, kWakeKey, EPOLLIN) ||
        !watch(m_epoll, m_timer, kTimerKey, EPOLLIN)) {
        // The message is built before the closes below, which could overwrite errno.
        const std::string message = errnoText("Cannot set up the simulator");
        for (int fd : {m_epoll, m_wake, m_timer}) {
            if (fd >= 0)
                ::close(fd);
        }
        throw std::runtime_error(message);
    }
    // Started only after every descriptor is in place, since run() uses them at once.
    m_thread = std::thread([this] { run(); });
}

Core::~Core() {
    {
        // m_stopping is set under the lock and the eventfd is then written, so run() wakes, takes
        // the lock, sees the flag and returns.
        auto guard = lock();
        m_stopping = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    {
        // Once joined no other thread runs, but unplug is still called under the lock it expects.
        auto guard = lock();
        for (auto& device : m_devices)
            unplug(*device);
    }
    ::close(m_timer);
    ::close(m_wake);
    ::close(m_epoll);
    // The transcript file is owned by Core (see setTranscriptFile) and closed last.
    if (m_transcriptFile != nullptr)
        std::fclose(m_transcriptFile);
}

Device& Core::addDevice(DeviceState state, std::optional<Product> product,
                        std::vector<InterfaceLayout> interfaces) {
    // Hex ids, e.g. 0x1234:0xabcd give "1234_abcd"; with k earlier devices of the same application
    // ids the name gets "-(k+1)", so the second such device is "1234_abcd-2".
    char base[16];
    std::snprintf(base, sizeof base, "%04x_%04x", state.applicationIds.vendorId,
                  state.applicationIds.productId);
    const auto twins = std::count_if(m_devices.begin(), m_devices.end(), [&](const auto& device) {
        return device->m_applicationIds == state.applicationIds;
    });
    std::string folderName = base;
    if (twins > 0)
        folderName += "-" + std::to_string(twins + 1);
    m_devices.push_back(std::unique_ptr<Device>(
        new Device(*this, std::move(state), product, std::move(interfaces), std::move(folderName))));
    return *m_devices.back();
}

void Core::plugIn(Device& device) {
    // Plugging in a present device does nothing.
    if (device.m_present)
        return;
    device.m_present = true;
    // A boot loader shows its own fixed interface set, not the device's application interfaces.
    const auto layouts = isBootLoader(device.m_state.mode) ? bootLoaderInterfaces() : device.m_interfaces;
    const auto late = device.m_state.faults.vendorCollectionLate;
    const bool vendorLast = !isBootLoader(device.m_state.mode) && late.count() > 0;
    for (const auto& layout : layouts) {
        // With the late fault active, each answering layout is skipped and a consumer control
        // stands in for it unless the interface already shows one; layouts that do not answer open
        // at once.
        if (!vendorLast || !layout.answers)
            openListener(device, layout);
        else if (!showsConsumerControl(layouts, layout.interfaceNumber))
            openListener(device, consumerControlCollection(layout.interfaceNumber));
    }
    if (vendorLast) {
        Scheduled event;
        event.kind = Scheduled::Kind::ServeVendorCollection;
        event.device = &device;
        event.generation = device.m_generation;
        // The current generation is stored, so an unplug before the delay ends cancels the event.
        schedule(Clock::now() + late, event);
    }
    m_presenceChanged.notify_all();
}

void Core::serveVendorCollections(Device& device) {
    // Nothing is opened for a device that has gone away or is in its boot loader.
    if (!device.m_present || isBootLoader(device.m_state.mode))
        return;
    for (const auto& layout : device.m_interfaces) {
        if (layout.answers)
            openListener(device, layout);
    }
    m_presenceChanged.notify_all();
}

void Core::unplug(Device& device) {
    // Raised even when the device is already away, which still cancels every event scheduled for
    // it, such as a pending plug-in after a restart.
    ++device.m_generation;
    if (!device.m_present)
        return;
    device.m_present = false;
    // Every socket file goes before any connection ends: a program that sees its connection
    // end must not still find the device's other interfaces.
    for (const auto key : device.m_listeners)
        removeSocketFile(m_listeners.at(key));
    // false: the files went in the loop above.
    for (const auto key : device.m_listeners)
        closeListener(key, false);
    device.m_listeners.clear();
    // Keys are collected first because closeConnection erases from the map being walked.
    std::vector<std::uint64_t> connections;
    for (const auto& [key, connection] : m_connections) {
        if (connection.device == &device)
            connections.push_back(key);
    }
    for (const auto key : connections)
        closeConnection(key);
    m_presenceChanged.notify_all();
}

void Core::rebuildAnsweringSockets(Device& device) {
    if (!device.m_present)
        return;
    // A copy, since openListener appends to device.m_listeners and the loop erases from it.
    const auto keys = device.m_listeners;
    for (const auto key : keys) {
        const Listener& old = m_listeners.at(key);
        if (!old.layout.answers)
            continue;
        // Copied because closeListener below destroys the old listener.
        const InterfaceLayout layout = old.layout;
        // The new socket is renamed over the old one's file, so the name never disappears.
        if (openListener(device, layout)) {
            // false: the file at that path is now the new socket's, not this one's.
            closeListener(key, false);
            std::erase(device.m_listeners, key);
        }
    }
}

void Core::releaseHeldReports(const Device& device) {
    const auto now = Clock::now();
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (it->device != &device) {
            ++it;
            continue;
        }
        // Every held report of this device is due now; the multimap keeps equal times in insertion
        // order, so they run in the order they were held, on the next pass through runDueEvents.
        schedule(now, std::move(*it));
        it = m_held.erase(it);
    }
}

std::vector<std::string> Core::socketNames(const Device& device) const {
    std::vector<std::string> names;
    for (const auto key : device.m_listeners)
        names.push_back(m_listeners.at(key).name);
    return names;
}

void Core::protocolError(Device& device, std::string text) {
    // The text is echoed to stderr only when enabled, but it is always kept in the device's
    // problems.
    if (m_echoErrors)
        std::fprintf(stderr, "tolvarn-devsim: %s: %s\n", device.m_stateFolderName.c_str(), text.c_str());
    device.m_problems.push_back(std::move(text));
}

void Core::setTranscriptLimit(std::size_t entries) {
    m_transcriptLimit = entries;
    // Drops the oldest entries until the transcript fits; a limit of 0 empties it and record then
    // keeps none.
    while (m_transcript.size() > m_transcriptLimit)
        m_transcript.pop_front();
}

void Core::setTranscriptFile(std::FILE* file) {
    // Core owns the file: the previous one is closed here and the last one in the destructor.
    if (m_transcriptFile != nullptr)
        std::fclose(m_transcriptFile);
    m_transcriptFile = file;
}

bool Core::openListener(Device& device, const InterfaceLayout& layout) {
    // The current ids, which depend on the mode, feed the socket name.
    const UsbIds ids = device.m_state.currentIds();
    platform::HidInterfaceInfo info;
    info.vendorId = ids.vendorId;
    info.productId = ids.productId;
    info.interfaceNumber = layout.interfaceNumber;
    info.usagePage = layout.usagePage;
    info.usage = layout.usage;
    // A boot loader shows no serial number.
    if (device.m_state.mode == Mode::Application)
        info.serialNumber = device.m_serialNumber;
    Listener listener;
    listener.device = &device;
    listener.layout = layout;
    // The name is derived from info, so two devices alike in ids, serial number, interface and
    // usage would produce the same name.
    listener.name = platform::virtualHidSocketName(info);
    listener.path = m_busFolder + "/" + listener.name;

    for (const auto& [key, other] : m_listeners) {
        // Only other devices clash; the same device may reuse its own name, which
        // rebuildAnsweringSockets relies on.
        if (other.name == listener.name && other.device != &device) {
            systemError("Two devices cannot both show " + listener.name +
                        " on one bus; the second stays hidden");
            return false;
        }
    }
    // Bound under a name that enumeration skips, then renamed into place: a socket that can
    // be listed can also be connected to.
    const std::string temporary = m_busFolder + "/.devsim-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(m_nextTemporary++) + ".tmp";
    sockaddr_un address{};
    // Both paths are checked for length; the check leaves the final path in address, so the
    // temporary one is filled in again below.
    if (!toAddress(temporary, address) || !toAddress(listener.path, address)) {
        systemError("The bus folder's path is too long for a local socket: " + m_busFolder);
        return false;
    }
    toAddress(temporary, address);
    listener.fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener.fd < 0) {
        systemError(errnoText("Cannot create a socket for " + listener.name));
        return false;
    }
    // A vendor collection under refuseVendorConnections is bound and named but never listens, so
    // the program can find it yet cannot connect.
    const bool listens = !(layout.answers && device.m_state.faults.refuseVendorConnections);
    struct stat status {};
    // rename replaces any file already at the path in one step, which is how a rebuilt socket
    // takes over its name.
    if (::bind(listener.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (listens && ::listen(listener.fd, kListenBacklog) != 0) ||
        ::rename(temporary.c_str(), listener.path.c_str()) != 0 ||
        ::stat(listener.path.c_str(), &status) != 0) {
        systemError(errnoText("Cannot create the socket " + listener.path));
        ::close(listener.fd);
        ::unlink(temporary.c_str());
        return false;
    }
    // Device and inode are kept so removeSocketFile deletes only this file.
    listener.fileDevice = status.st_dev;
    listener.fileInode = status.st_ino;
    const std::uint64_t key = m_nextKey++;
    // A socket that does not listen never enters the epoll set.
    if (listens && !watch(m_epoll, listener.fd, key, EPOLLIN)) {
        systemError(errnoText("Cannot serve the socket " + listener.path));
        ::unlink(listener.path.c_str());
        ::close(listener.fd);
        return false;
    }
    device.m_listeners.push_back(key);
    m_listeners.emplace(key, std::move(listener));
    return true;
}

void Core::closeListener(std::uint64_t key, bool removeFile) {
    const auto it = m_listeners.find(key);
    if (it == m_listeners.end())
        return;
    const Listener& listener = it->second;
    if (removeFile)
        removeSocketFile(listener);
    // Connections not yet accepted are closed like accepted ones, so every program sees the
    // same end of the device.
    for (int fd; (fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
        closeQuietly(fd);
    ::close(listener.fd); // also leaves the epoll set
    m_listeners.erase(it);
}

void Core::removeSocketFile(const Listener& listener) {
    struct stat status {};
    // Only our own socket file: someone may have put another one in its place.
    if (::stat(listener.path.c_str(), &status) == 0 && status.st_dev == listener.fileDevice &&
        status.st_ino == listener.fileInode)
        ::unlink(listener.path.c_str());
}

void Core::closeConnection(std::uint64_t key) {
    const auto it = m_connections.find(key);
    if (it == m_connections.end())
        return;
    closeQuietly(it->second.fd);
    m_connections.erase(it);
}

void Core::run() {
    epoll_event events[kEventBatch];
    for (;;) {
        // No timeout: the timerfd wakes it for scheduled events and the eventfd to stop.
        const int count = ::epoll_wait(m_epoll, events, kEventBatch, -1);
        auto guard = lock();
        // Checked after locking, so the destructor's flag is always seen.
        if (m_stopping)
            return;
        if (count < 0) {
            if (errno != EINTR) {
                systemError(errnoText("The simulator stopped serving"));
                return;
            }
            continue;
        }
        for (int i = 0; i < count; ++i)
            dispatch(events[i].data.u64);
        // Due events are checked on every wake, not only on timer ones.
        runDueEvents();
    }
}

void Core::dispatch(std::uint64_t key) {
    if (key == kWakeKey) {
        std::uint64_t value = 0;
        // Reading resets the counter; otherwise the level-triggered set would keep reporting it.
        [[maybe_unused]] const auto got = ::read(m_wake, &value, sizeof value);
    } else if (key == kTimerKey) {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const auto got = ::read(m_timer, &expirations, sizeof expirations);
    } else if (m_listeners.count(key) != 0) {
        acceptConnections(key);
    } else if (m_connections.count(key) != 0) {
        readReports(key);
    }
    // Anything else was closed by an earlier event of the same batch.
}

void Core::acceptConnections(std::uint64_t listenerKey) {
    for (;;) {
        const auto it = m_listeners.find(listenerKey);
        if (it == m_listeners.end())
            return;
        const int fd = ::accept4(it->second.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                systemError(errnoText("Cannot accept a connection on " + it->second.name));
            // EINTR and ECONNABORTED retry at once; EAGAIN ends the drain once the backlog is
            // empty; other errors are logged and also end it.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // The kernel stamps each report as it arrives, so a reply delay counts from then and
        // not from whenever this thread gets to run.
        const int stampOn = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &stampOn, sizeof stampOn);
        // The connection copies the device, answers flag and name, so it keeps working after its
        // listener is closed, as in rebuildAnsweringSockets.
        Connection connection{it->second.device, it->second.layout.answers, it->second.name, fd};
        const std::uint64_t key = m_nextKey++;
        // EPOLLRDHUP wakes the thread when the program closes; recvmsg then returns 0.
        if (!watch(m_epoll, fd, key, EPOLLIN | EPOLLRDHUP)) {
            systemError(errnoText("Cannot serve a connection on " + connection.name));
            ::close(fd);
            continue;
        }
        m_connections.emplace(key, std::move(connection));
    }
}

void Core::readReports(std::uint64_t connectionKey) {
    // One report per wake-up: the set is level-triggered, so a second queued report wakes
    // us again, and the usual single report costs no extra call.
    Connection& connection = m_connections.at(connectionKey);
    Report report{};
    iovec data{report.data(), report.size()};
    // Room for exactly one timespec control message, the kernel's receive stamp.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = 0;
    do {
        // MSG_TRUNC makes recvmsg return the full length of a longer packet, e.g. 80, while only
        // the report's size is copied, so receive can reject it.
        got = ::recvmsg(connection.fd, &message, MSG_TRUNC | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    // 0 is the program's close; any other error also ends the connection.
    if (got <= 0) {
        closeConnection(connectionKey); // the program closed it
        return;
    }
    receive(connection, connectionKey, report, static_cast<std::size_t>(got), arrivalTime(message));
}

void Core::receive(Connection& connection, std::uint64_t connectionKey, const Report& report,
                   std::size_t size, Clock::time_point arrival) {
    // A longer message keeps its first 65 bytes; a request is logged when it reached the socket.
    record(connection.name, true, report.data(), size, arrival);
    // Connections to non-answering collections are only logged.
    if (!connection.answers)
        return;
    Device& device = *connection.device;
    // Only an exact-size report with report id 0 is a command; anything else is a protocol error
    // and gets no reply.
    if (size != kReportSize || report[0] != 0) {
        protocolError(device, "a report of " + std::to_string(size) + " bytes with report id " +
                                  std::to_string(report[0]) + " on " + connection.name);
        return;
    }
    DeviceState& state = device.m_state;
    const Faults& faults = state.faults;
    const std::uint8_t code = report[1];
    // Counted only while a fault that counts is set.
    if (faults.disconnectAfterReports != 0 || faults.silentAfterReports != 0)
        ++state.reportsSeen;
    // For example, with a limit of 3 the fourth and every later report goes unanswered.
    if (faults.silentAfterReports != 0 && state.reportsSeen > faults.silentAfterReports)
        return;
    // True only for the Nth report exactly, so the disconnect happens once.
    const bool disconnect =
        faults.disconnectAfterReports != 0 && state.reportsSeen == faults.disconnectAfterReports;
    // An unanswered report still carries out a disconnect that is due.
    if (faults.noReply && hits(faults.noReplyCode, code)) {
        if (disconnect)
            unplug(device);
        return;
    }
    auto delay = faults.replyDelay;
    // The extra delay applies only to matching codes, or to all codes when none is named.
    if (hits(faults.lateReplyCode, code))
        delay += faults.lateReply;
    // An unset heldReplyCode equals no code, so only a named code is held.
    const bool held = faults.heldReplyCode == code;
    if (held || delay.count() > 0) {
        Scheduled event;
        event.device = &device;
        event.generation = device.m_generation;
        event.connection = connectionKey;
        event.socketName = connection.name;
        event.report = report;
        event.disconnectAfter = disconnect;
        if (held)
            m_held.push_back(std::move(event));
        else
            schedule(arrival + delay, event);
        return;
    }
    process(device, connectionKey, connection.name, report, disconnect);
}

void Core::process(Device& device, std::uint64_t connectionKey, std::string socketName, const Report& report,
                   bool disconnectAfter) {
    DeviceState& state = device.m_state;
    const std::uint8_t code = report[1];
    CommandOutcome outcome =
        handleCommand(state, std::span<const std::uint8_t, kPayloadSize>(report.data() + 1, kPayloadSize));
    if (!outcome.problem.empty())
        protocolError(device, std::move(outcome.problem));
    if (outcome.answer) {
        Report reply{};
        // The reply starts after byte 0, which stays 0 as the report id.
        std::copy(outcome.reply.begin(), outcome.reply.end(), reply.begin() + 1);
        const Faults& faults = state.faults;
        if (faults.wrongEcho && hits(faults.wrongEchoCode, code))
            reply[1] = static_cast<std::uint8_t>(~reply[1]);
        if (faults.zeroStatus && hits(faults.zeroStatusCode, code))
            reply[2] = 0;
        std::size_t size = reply.size();
        // A count of 0 truncates every matching reply; otherwise only the first
        // truncatedReplyCount of them.
        if (faults.truncatedReplySize != 0 && hits(faults.truncatedReplyCode, code) &&
            (faults.truncatedReplyCount == 0 || state.repliesTruncated < faults.truncatedReplyCount)) {
            ++state.repliesTruncated;
            // At least the report id is cut, e.g. a size of 100 on a 65-byte report sends 64
            // bytes.
            size = std::min(faults.truncatedReplySize, reply.size() - 1);
        }
        send(connectionKey, reply, size);
    }
    // The unerased write goes into the transcript as its own entry, after the reply.
    if (outcome.unerasedWrite) {
        TranscriptEntry note;
        note.socketName = std::move(socketName);
        note.time = Clock::now();
        note.unerasedWrite = outcome.unerasedWrite;
        record(std::move(note));
    }
    // The reply leaves first; the plug-in event takes the generation after this unplug, so that
    // unplug does not cancel it. A restart takes precedence over disconnectAfter.
    if (outcome.restart) {
        restartDevice(state);
        unplug(device);
        Scheduled event;
        event.kind = Scheduled::Kind::PlugIn;
        event.device = &device;
        event.generation = device.m_generation;
        schedule(Clock::now() + device.m_resetDelay, event);
    } else if (disconnectAfter) {
        unplug(device);
    }
}

void Core::send(std::uint64_t connectionKey, const Report& report, std::size_t size) {
    const auto it = m_connections.find(connectionKey);
    if (it == m_connections.end())
        return; // the program stopped waiting
    // The reply is recorded even if sending fails.
    record(it->second.name, false, report.data(), size, Clock::now());
    ssize_t sent = 0;
    do {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; EPIPE and ECONNRESET are then
        // ignored quietly.
        sent = ::send(it->second.fd, report.data(), size, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0 && errno != EPIPE && errno != ECONNRESET)
        systemError(errnoText("Cannot send a reply on " + it->second.name));
}

void Core::schedule(Clock::time_point when, Scheduled event) {
    // armTimer is called every time, in case the new event is now the earliest.
    m_events.emplace(when, event);
    armTimer();
}

void Core::runDueEvents() {
    // The timer fires a little early (see armTimer); the last stretch is waited out here, so
    // a reply leaves on time however long this thread took to wake up.
    if (!m_events.empty() && m_events.begin()->first - Clock::now() <= kEarlyWake) {
        // Busy-waits the final stretch, which is at most kEarlyWake past the timer's wake-up.
        while (Clock::now() < m_events.begin()->first) {
        }
    }
    while (!m_events.empty() && m_events.begin()->first <= Clock::now()) {
        // Copied out before erasing, since processing may schedule new events.
        const Scheduled event = m_events.begin()->second;
        m_events.erase(m_events.begin());
        Device& device = *event.device;
        // A generation that no longer matches means the device was unplugged after this event was
        // scheduled.
        if (event.generation != device.m_generation)
            continue; // the device went away meanwhile
        if (event.kind == Scheduled::Kind::PlugIn)
            plugIn(device);
        else if (event.kind == Scheduled::Kind::ServeVendorCollection)
            serveVendorCollections(device);
        else
            process(device, event.connection, event.socketName, event.report, event.disconnectAfter);
    }
    // Reaims the timer at whatever is now earliest, or disarms it.
    armTimer();
}

void Core::armTimer() {
    const auto wanted = m_events.empty() ? Clock::time_point::max() : m_events.begin()->first;
    // Skips the system call when the earliest time has not changed.
    if (wanted == m_timerArmedFor)
        return;
    m_timerArmedFor = wanted;
    itimerspec when{};
    // An empty queue leaves the itimerspec all zero, which disarms the timer.
    if (!m_events.empty()) {
        // The absolute time is taken from steady_clock's epoch to match the timerfd's
        // CLOCK_MONOTONIC; an event at 5.000300000 s sets the timer for 5.000100000 s.
        const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(
            (m_events.begin()->first - kEarlyWake).time_since_epoch());
        // At least 1 ns, since an all-zero time would disarm the timer instead of firing it.
        const auto nanoseconds = std::max<std::int64_t>(since.count(), 1);
        when.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    }
    if (::timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &when, nullptr) != 0)
        systemError(errnoText("Cannot set the simulator's timer"));
}

void Core::record(const std::string& socketName, bool toDevice, const std::uint8_t* bytes, std::size_t size,
                  Clock::time_point time) {
    TranscriptEntry entry;
    entry.socketName = socketName;
    entry.toDevice = toDevice;
    // At most one report's bytes are kept, while size keeps the real length.
    std::copy_n(bytes, std::min(size, entry.report.size()), entry.report.begin());
    entry.size = size;
    entry.time = time;
    record(std::move(entry));
}

void Core::record(TranscriptEntry entry) {
    if (m_transcriptFile != nullptr) {
        // The file gets every entry, written and flushed at once, whatever the in-memory limit.
        const std::string line = formatTranscriptLine(entry, m_start);
        std::fprintf(m_transcriptFile, "%s\n", line.c_str());
        std::fflush(m_transcriptFile);
    }
    if (m_transcriptLimit == 0)
        return;
    // At the limit the oldest entry goes, so the transcript holds the latest entries.
    if (m_transcript.size() >= m_transcriptLimit)
        m_transcript.pop_front();
    m_transcript.push_back(std::move(entry));
}

void Core::systemError(std::string text) {
    if (m_echoErrors)
        std::fprintf(stderr, "tolvarn-devsim: %s\n", text.c_str());
    // Kept for errors(), which returns a copy.
    m_errors.push_back(std::move(text));
}

} // namespace devsim::detail
