#include "device/firmware_update_target.h"
#include "e2e/firmware/dialog_run.h"
#include "e2e/firmware/firmware_fixture.h"
#include "support/scripted_prompts.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

using namespace firmwaretest;

namespace {

// The bus's interfaces under node names as hidraw gives them out: the lowest number free
// when the node appears, so a device that comes back may get a number another one had.
class HidrawNumbering final : public platform::HidBackend {
public:
    explicit HidrawNumbering(std::string folder) : m_bus(std::move(folder)) {}

    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override {
        std::vector<platform::HidInterfaceInfo> found = m_bus.enumerate(0, 0);
        std::lock_guard lock(m_mutex);
        std::erase_if(m_numbers, [&](const auto& entry) {
            return std::none_of(found.begin(), found.end(), [&](const platform::HidInterfaceInfo& info) {
                return info.path == entry.first;
            });
        });
        for (const platform::HidInterfaceInfo& info : found) {
            if (m_numbers.count(info.path) != 0)
                continue;
            int number = 0;
            while (std::any_of(m_numbers.begin(), m_numbers.end(),
                               [number](const auto& entry) { return entry.second == number; }))
                ++number;
            const auto last = m_lastSocket.find(number);
            if (last != m_lastSocket.end() && last->second != info.path)
                m_handedOver = true;
            m_lastSocket[number] = info.path;
            m_numbers[info.path] = number;
        }
        std::vector<platform::HidInterfaceInfo> listed;
        for (platform::HidInterfaceInfo info : found) {
            if ((vendorId != 0 || productId != 0) &&
                (info.vendorId != vendorId || info.productId != productId))
                continue;
            info.path = "/dev/hidraw" + std::to_string(m_numbers.at(info.path));
            listed.push_back(std::move(info));
        }
        return listed;
    }

    platform::HidOpenResult open(const std::string& path) override {
        std::string socket;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [socketPath, number] : m_numbers)
                if (path == "/dev/hidraw" + std::to_string(number))
                    socket = socketPath;
        }
        return socket.empty() ? platform::hidOpenGone() : m_bus.open(socket);
    }

    // A node number went to another interface than the one that had it before.
    bool handedOver() const {
        std::lock_guard lock(m_mutex);
        return m_handedOver;
    }

private:
    platform::VirtualHidBus m_bus;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_numbers;    // socket path -> node number
    std::map<int, std::string> m_lastSocket; // node number -> the socket that had it last
    bool m_handedOver = false;
};

// The device comes back from its boot loader, between two looks at the bus, with its first
// interface under the node the boot loader had: its return is still seen.
TEST(DeviceReturn, UnderTheNodeItsBootLoaderHad) {
    Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Split);
    device.setResetDelay(std::chrono::milliseconds(0));
    device.setVersionAfterFlash(0x01020A);
    auto numbering = std::make_shared<HidrawNumbering>(bench.simulator().busFolder());
    platform::setHidBackendForTesting(numbering);
    bench.installLdromImage(PID_DORLANITE);
    const std::vector<BYTE> image = pattern(200, 3);
    FirmwareUpdateTarget target = pageFields();
    offerFirmware(target, bench.path("fw.suf"), sufFileFor(image, HID_VID, PID_DORLANITE));

    QStringList status;
    EXPECT_EQ(runUpdate(target, UPDKIND_DORLANITE, PID_DORLANITE, &status), static_cast<int>(IDOK))
        << status.join(" | ").toStdString();
    EXPECT_TRUE(updated(target));
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, 200), image);
    EXPECT_TRUE(numbering->handedOver());
}

} // namespace
