#pragma once

#include "device/device_update.h"

#include <mutex>

// A command layer and the lock by which its users take turns: CDeviceUpdate keeps one
// transfer buffer, so two threads must never use it at once. A page owns one; a mouse
// family shares its own between the model dialog and the dialog's pages.
struct DeviceChannel {
    explicit DeviceChannel(DeviceId target) { deviceUpdate.SetTarget(target); }
    DeviceChannel(const DeviceChannel&) = delete;
    DeviceChannel& operator=(const DeviceChannel&) = delete;

    CDeviceUpdate deviceUpdate;
    std::mutex lock;
};
