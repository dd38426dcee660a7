#include "platform/device_lock.h"

#include <map>
#include <memory>

namespace platform {

std::unique_lock<std::mutex> lockDevice(std::uint16_t vendorId, std::uint16_t productId) {
    static std::mutex registryMutex;
    // The family has a handful of ids; the locks live as long as the process.
    static std::map<std::uint32_t, std::unique_ptr<std::mutex>> locks;
    std::mutex* deviceMutex = nullptr;
    {
        std::lock_guard guard(registryMutex);
        auto& slot = locks[static_cast<std::uint32_t>(productId) << 16 | vendorId];
        if (!slot)
            slot = std::make_unique<std::mutex>();
        deviceMutex = slot.get();
    }
    return std::unique_lock<std::mutex>(*deviceMutex);
}

} // namespace platform
