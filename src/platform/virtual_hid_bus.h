#pragma once

#include "platform/hid_backend.h"

#include <chrono>
#include <optional>
#include <string>

namespace platform {

// Each interface on the virtual bus is a SOCK_SEQPACKET socket named
// VVVV_PPPP_II_UUUU_SSSS.sock (lower-case hexadecimal) in the bus folder, or, for a unit with
// a serial number, VVVV_PPPP_II_UUUU_SSSS_<serial>.sock; every message is one 65-byte report.
std::string virtualHidSocketName(const HidInterfaceInfo& info);
// What a serial number on the bus may be: 1 to 32 letters and digits.
bool isVirtualHidSerialNumber(const std::string& serialNumber);
std::optional<HidInterfaceInfo> parseVirtualHidSocketName(const std::string& fileName);

class VirtualHidBus final : public HidBackend {
public:
    // A device that takes no connection is given as long as a transfer waits for a reply.
    static constexpr std::chrono::milliseconds kConnectTimeout{2000};

    explicit VirtualHidBus(std::string folder, std::chrono::milliseconds connectTimeout = kConnectTimeout);

    std::vector<HidInterfaceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    HidOpenResult open(const std::string& path) override;
    std::unique_ptr<HidChangeMonitor> watchChanges(std::string& why) override;

    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    std::chrono::milliseconds m_connectTimeout;
};

} // namespace platform
