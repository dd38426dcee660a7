/*
 * Turns kernel notifications into one answer for the device watcher: the HID interfaces may have
 * changed. It does this through inotify on the virtual bus folder, or through udev's netlink
 * monitor filtered to hidraw. The watcher waits on descriptor() and, once it is readable, calls
 * takeEvents() to drain everything pending. The folder monitor watches either the folder or, while
 * the folder is missing, its parent, and switches between the two as the folder is removed and
 * made again. Both factory functions return nullptr with the reason in why when setup fails.
 */
#include "platform/hid_change_monitor.h"

#include "platform/system_error.h"
#include "platform/virtual_hid_bus.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <libudev.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {
namespace {

// Watches things made, removed or renamed in the folder, and the folder itself being removed or
// moved. IN_ONLYDIR makes the watch fail unless the path is a directory.
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Any of these ends the folder watch. IN_IGNORED follows the kernel dropping a watch, and
// IN_UNMOUNT follows its file system going away.
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// In the parent, only a directory made or moved in matters; takeEvents matches it by name.
constexpr std::uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

class BusFolderMonitor final : public HidChangeMonitor {
public:
    BusFolderMonitor(int fd, std::string folder) : m_fd(fd), m_folder(std::move(folder)) {
        // lexically_normal keeps a trailing slash as an empty file name, which is why has_filename
        // is tested next.
        const std::filesystem::path path = std::filesystem::path(m_folder).lexically_normal();
        // "/tmp/bus/" names the folder "bus" in "/tmp".
        const std::filesystem::path named = path.has_filename() ? path : path.parent_path();
        m_name = named.filename().string();
        // A bare name such as "bus" has no parent path, so the current folder is watched instead.
        m_parent = named.has_parent_path() ? named.parent_path().string() : std::string(".");
    }
    ~BusFolderMonitor() override { ::close(m_fd); }
    BusFolderMonitor(const BusFolderMonitor&) = delete;
    BusFolderMonitor& operator=(const BusFolderMonitor&) = delete;

    // Watches the folder, or its parent for the folder to come. False when neither can be.
    bool arm(std::string& why) {
        // arm runs again after the folder went or came, so the old folder watch is dropped first.
        // Once the folder itself is watched, the parent watch is dropped as well.
        forget(m_folderWatch);
        m_folderWatch = ::inotify_add_watch(m_fd, m_folder.c_str(), kFolderEvents);
        if (m_folderWatch >= 0) {
            forget(m_parentWatch);
            m_working = true;
            return true;
        }
        why = "cannot watch " + m_folder + ": " + systemErrorText(errno).toStdString();
        // An existing parent watch is kept, so repeated arms while the folder is missing reuse it.
        if (m_parentWatch < 0)
            m_parentWatch = ::inotify_add_watch(m_fd, m_parent.c_str(), kParentEvents);
        if (m_parentWatch < 0)
            why += "; nor its parent " + m_parent + ": " + systemErrorText(errno).toStdString();
        // working() turns false only when neither watch could be set.
        m_working = m_parentWatch >= 0;
        return m_working;
    }

    int descriptor() const override { return m_fd; }
    bool working() const override { return m_working; }
    std::string description() const override { return "inotify on " + m_folder; }

    bool takeEvents() override {
        bool changed = false;
        bool folderGone = false;
        bool folderMade = false;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            // Reads until read fails (EAGAIN on this non-blocking descriptor), so that nothing is
            // left to wake the loop again.
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            // Each record is the fixed header followed by len bytes of name padded with nulls. A
            // record that runs past the bytes read ends the walk of this buffer.
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                inotify_event event{};
                std::memcpy(&event, buffer + at, sizeof event);
                const char* nameStart = buffer + at + sizeof event;
                at += static_cast<ssize_t>(sizeof event + event.len);
                if (at > got)
                    break;
                // strnlen is used because the name may fill all len bytes with no null after it.
                const std::string name(nameStart, ::strnlen(nameStart, event.len));
                if ((event.mask & IN_Q_OVERFLOW) != 0) {
                    changed = true; // events were lost: only an enumeration tells
                } else if (event.wd == m_folderWatch && m_folderWatch >= 0) {
                    if ((event.mask & kFolderGone) != 0)
                        folderGone = true;
                    else if (parseVirtualHidSocketName(name))
                        changed = true;
                } else if (event.wd == m_parentWatch && m_parentWatch >= 0 && name == m_name) {
                    // The folder appeared under the watched name, either made or moved into the
                    // parent.
                    folderMade = true;
                }
            }
        }
        // Handled once all pending events were read. arm then either watches a folder already made
        // again or falls back to the parent.
        if (folderGone) {
            // Its sockets went with it; a folder made again under the name is watched anew.
            changed = true;
            forget(m_folderWatch);
            std::string why;
            arm(why);
        } else if (folderMade && m_folderWatch < 0) {
            std::string why;
            // Reports a change if the new folder could be watched. A folder that appeared but
            // cannot be watched still reports whatever else was seen.
            changed = arm(why) || changed;
        }
        return changed;
    }

private:
    // Leaves watch at -1, the value that every check here reads as "no watch".
    void forget(int& watch) {
        if (watch >= 0)
            ::inotify_rm_watch(m_fd, watch);
        watch = -1;
    }

    int m_fd;
    std::string m_folder;
    std::string m_name;
    std::string m_parent;
    int m_folderWatch = -1;
    int m_parentWatch = -1;
    bool m_working = false;
};

class HidrawMonitor final : public HidChangeMonitor {
public:
    // Takes over one reference to each. The destructor releases the monitor before the context it
    // was made from.
    HidrawMonitor(udev* context, udev_monitor* monitor) : m_udev(context), m_monitor(monitor) {}
    ~HidrawMonitor() override {
        udev_monitor_unref(m_monitor);
        udev_unref(m_udev);
    }
    HidrawMonitor(const HidrawMonitor&) = delete;
    HidrawMonitor& operator=(const HidrawMonitor&) = delete;

    int descriptor() const override { return udev_monitor_get_fd(m_monitor); }
    // Nothing here can stop it, so it reports working for its whole life.
    bool working() const override { return true; }
    std::string description() const override { return "udev's monitor of hidraw nodes"; }

    bool takeEvents() override {
        bool changed = false;
        // The monitor's socket does not block: this ends when everything was read.
        while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
            // Any hidraw event counts; whether it is an add, a remove or a change is not looked
            // at.
            changed = true;
            udev_device_unref(device);
        }
        return changed;
    }

private:
    udev* m_udev;
    udev_monitor* m_monitor;
};

} // namespace

std::unique_ptr<HidChangeMonitor> watchVirtualHidBusFolder(const std::string& folder, std::string& why) {
    // Non-blocking so that takeEvents can drain until the queue is empty. Close-on-exec keeps the
    // descriptor out of child processes.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        why = std::string("inotify is not available: ") + systemErrorText(errno).toStdString();
        return nullptr;
    }
    auto monitor = std::make_unique<BusFolderMonitor>(fd, folder);
    // On failure the monitor is destroyed here, and its destructor closes fd.
    if (!monitor->arm(why))
        return nullptr;
    return monitor;
}

std::unique_ptr<HidChangeMonitor> watchHidrawNodes(std::string& why) {
    // Without the udev daemon no "udev" events come, and nodes get no permissions for us.
    if (::access("/run/udev/control", F_OK) != 0) {
        why = "udev does not run here (no /run/udev/control)";
        return nullptr;
    }
    udev* context = udev_new();
    if (context == nullptr) {
        why = "libudev cannot be used";
        return nullptr;
    }
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        why = "udev's monitor cannot be set up";
        // A partial setup is undone in reverse order: first the monitor, then the context.
        if (monitor != nullptr)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<HidrawMonitor>(context, monitor);
}

} // namespace platform
