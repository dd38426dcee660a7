#pragma once

// What the block transfer tests share: the in-process simulator on a bus of its own, a short
// clock, and the packets the device received.

#include "device/hid_protocol.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "support/scripted_prompts.h"
#include "support/simulated_bus.h"

#include <vector>

namespace blocktest {

// Transfers wait 2000 ms of program time, 100 ms here: long enough for a loaded machine.
inline constexpr double kTimeScale = 0.05;

inline std::vector<BYTE> pattern(std::size_t size, unsigned seed) {
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
    return bytes;
}

inline DeviceId idOf(devsim::Product product) {
    const devsim::UsbIds ids = devsim::applicationIds(product);
    return makeDeviceId(ids.vendorId, ids.productId);
}

// The address a flash packet names: bytes 8 to 11 of an erase, 4 to 7 of a piece.
inline DWORD packetAddress(const HID_CMD_PACKET& packet) {
    return platform::getU32(packet, packet[0] == HIDCMD_ERASE ? 8 : 4);
}

class TransferBench {
public:
    TransferBench() { platform::Clock::setScaleForTesting(kTimeScale); }
    ~TransferBench() { platform::Clock::setScaleForTesting(1.0); }
    TransferBench(const TransferBench&) = delete;
    TransferBench& operator=(const TransferBench&) = delete;

    devsim::Simulator& simulator() { return m_bus.simulator(); }
    std::string folder() const { return m_bus.folder(); }

    // Every payload that reached a device, oldest first.
    std::vector<HID_CMD_PACKET> sent() const {
        std::vector<HID_CMD_PACKET> packets;
        for (const auto& entry : m_bus.simulator().transcript()) {
            if (!entry.toDevice || entry.size != devsim::kReportSize)
                continue;
            HID_CMD_PACKET packet{};
            std::copy(entry.report.begin() + 1, entry.report.end(), packet.begin());
            packets.push_back(packet);
        }
        return packets;
    }
    std::vector<HID_CMD_PACKET> sent(BYTE code) const {
        std::vector<HID_CMD_PACKET> packets;
        for (const auto& packet : sent()) {
            if (packet[0] == code)
                packets.push_back(packet);
        }
        return packets;
    }

private:
    testsupport::ScopedScriptedPrompts m_prompts; // the routine never asks: any prompt fails
    mutable testsupport::SimulatedBus m_bus;
};

} // namespace blocktest
