#pragma once

#include "device/hid_protocol.h"
#include "devsim/simulator.h"
#include "platform/virtual_hid_bus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace devsim::testing {

// A private folder that is removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "devsim-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline constexpr std::chrono::milliseconds kPatience{5000};

// Polls until the condition holds; false when kPatience ran out.
inline bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline platform::HidReport toReport(const HID_CMD_PACKET& packet) {
    platform::HidReport report{};
    std::copy_n(packet.begin(), HID_CMD_PACKET_SIZE, report.begin() + 1);
    return report;
}

// One open connection to a collection on the bus, through the program's own backend.
class Link {
public:
    Link(platform::VirtualHidBus& bus, const std::string& socketName)
        : m_connection(platform::connectionOf(bus.open(bus.folder() + "/" + socketName))) {}

    bool opened() const { return m_connection != nullptr; }

    bool send(const HID_CMD_PACKET& packet) {
        return m_connection && m_connection->write(toReport(packet), std::chrono::milliseconds(2000)).ok();
    }

    // The reply's payload (report id dropped) and the bytes that came, report id included.
    struct Reply {
        // A link with no connection moved nothing.
        platform::HidTransfer transfer = platform::hidTransferFailed(ENODEV);
        platform::HidReport report{};
        BYTE operator[](std::size_t payloadIndex) const { return report[payloadIndex + 1]; }
        // The bytes that came, 0 when the read failed.
        int moved() const { return transfer.ok() ? transfer.value() : 0; }
        // The errno value of a failed read, 0 when bytes came.
        int error() const { return platform::hidTransferError(transfer); }
        std::span<const BYTE> payload() const { return std::span(report).subspan(1); }
    };
    Reply receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
        Reply reply;
        if (m_connection)
            reply.transfer = m_connection->read(reply.report, timeout);
        return reply;
    }

    Reply exchange(const HID_CMD_PACKET& packet) {
        if (!send(packet))
            return {};
        return receive();
    }

private:
    std::unique_ptr<platform::HidConnection> m_connection;
};

// The vendor collection's socket name of a device as it shows now.
inline std::string vendorSocket(const Device& device) {
    for (const auto& name : device.socketNames()) {
        const auto info = platform::parseVirtualHidSocketName(name);
        if (info && info->usagePage == 0xFF00)
            return name;
    }
    return {};
}

inline std::size_t countEntries(const Simulator& simulator, const std::string& socketName, bool toDevice) {
    std::size_t count = 0;
    for (const auto& entry : simulator.transcript())
        count += entry.socketName == socketName && entry.toDevice == toDevice;
    return count;
}

} // namespace devsim::testing

#include <gtest/gtest.h>

namespace devsim::testing {

// A simulator on a private bus folder and the program's own view of that bus.
class DevsimTest : public ::testing::Test {
protected:
    TempFolder busFolder;
    Simulator simulator{busFolder.path().string()};
    platform::VirtualHidBus bus{busFolder.path().string()};

    Link vendorLink(const Device& device) { return Link(bus, vendorSocket(device)); }

    std::vector<std::string> socketFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(busFolder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Sends a packet that is expected to stay unanswered, and makes sure the device has
    // seen it: a reply would have been queued before the report shows in the transcript.
    bool sendUnanswered(Link& link, const std::string& socketName, const HID_CMD_PACKET& packet) {
        const auto before = countEntries(simulator, socketName, true);
        if (!link.send(packet))
            return false;
        if (!eventually([&] { return countEntries(simulator, socketName, true) > before; }))
            return false;
        return !link.receive(std::chrono::milliseconds(0)).transfer.ok();
    }
};

} // namespace devsim::testing
