#pragma once

#include <cstdint>
#include <mutex>

namespace platform {

// One lock per device, keyed by vendor and product id: an exchange (open, write, read,
// close) holds it, so two threads never take each other's replies.
std::unique_lock<std::mutex> lockDevice(std::uint16_t vendorId, std::uint16_t productId);

} // namespace platform
