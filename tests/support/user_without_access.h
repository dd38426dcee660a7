#pragma once

// Opens HID interfaces as a user who has no access to the bus's sockets or device nodes,
// although the tests run as root: each open runs under the file-system user id of "nobody",
// which drops root's right to open any file for the calling thread alone, while the open
// runs. Under another user than root the test also takes the sockets' permissions away.

#include "platform/hid_backend.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testsupport {

inline constexpr uid_t kNobody = 65534;

// While it lives, the calling thread opens files as user (and only that thread).
class OpenFilesAs {
public:
    explicit OpenFilesAs(uid_t user) : m_previous(static_cast<uid_t>(::setfsuid(user))) {}
    ~OpenFilesAs() { ::setfsuid(m_previous); }
    OpenFilesAs(const OpenFilesAs&) = delete;
    OpenFilesAs& operator=(const OpenFilesAs&) = delete;

private:
    uid_t m_previous;
};

// The backend it wraps, with every open of a path in refused made as a user without access.
class UserWithoutAccess final : public platform::HidBackend {
public:
    UserWithoutAccess(std::shared_ptr<platform::HidBackend> inner, std::vector<std::string> refused)
        : m_inner(std::move(inner)), m_refused(std::move(refused)) {
        for (const std::string& path : m_refused)
            ::chmod(path.c_str(), 0);
    }

    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override {
        return m_inner->enumerate(vendorId, productId);
    }
    platform::HidOpenResult open(const std::string& path) override {
        if (std::find(m_refused.begin(), m_refused.end(), path) == m_refused.end())
            return m_inner->open(path);
        ++m_refusedOpens;
        const OpenFilesAs nobody(kNobody);
        return m_inner->open(path);
    }
    std::unique_ptr<platform::HidChangeMonitor> watchChanges(std::string& why) override {
        return m_inner->watchChanges(why);
    }

    // Opens of the refused paths so far.
    int refusedOpens() const { return m_refusedOpens.load(); }

private:
    std::shared_ptr<platform::HidBackend> m_inner;
    std::vector<std::string> m_refused;
    std::atomic<int> m_refusedOpens{0};
};

// While it lives, every interface of the ids is opened as a user without access, over the
// backend that was there; the one before comes back when it goes.
class DeviceWithoutAccess {
public:
    DeviceWithoutAccess(std::uint16_t vendorId, std::uint16_t productId)
        : m_previous(platform::currentHidBackend()) {
        std::vector<std::string> paths;
        for (const platform::HidInterfaceInfo& info : m_previous->enumerate(vendorId, productId)) {
            paths.push_back(info.path);
            if (info.usage == 0 && m_vendorNode.empty())
                m_vendorNode = info.path;
        }
        m_backend = std::make_shared<UserWithoutAccess>(m_previous, paths);
        platform::setHidBackendForTesting(m_backend);
    }
    ~DeviceWithoutAccess() { platform::setHidBackendForTesting(m_previous); }
    DeviceWithoutAccess(const DeviceWithoutAccess&) = delete;
    DeviceWithoutAccess& operator=(const DeviceWithoutAccess&) = delete;

    // The node of the vendor collection, the one a page opens.
    const std::string& vendorNode() const { return m_vendorNode; }
    int refusedOpens() const { return m_backend->refusedOpens(); }

private:
    std::shared_ptr<platform::HidBackend> m_previous;
    std::shared_ptr<UserWithoutAccess> m_backend;
    std::string m_vendorNode;
};

} // namespace testsupport
