#pragma once

#include "platform/hid_backend.h"

namespace platform {

// Real devices through hidapi's hidraw backend.
class HidapiBackend final : public HidBackend {
public:
    HidapiBackend();
    ~HidapiBackend() override;
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    std::vector<HidInterfaceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    HidOpenResult open(const std::string& path) override;
    std::unique_ptr<HidChangeMonitor> watchChanges(std::string& why) override;
};

// What a user must do when a device node exists but may not be opened.
std::string hidPermissionMessage(const std::string& deviceNode);

} // namespace platform
