#pragma once

#include "platform/hid_backend.h"

#include <memory>
#include <string>

namespace platform {

// inotify on the virtual bus folder: woken when a socket that enumeration lists is made,
// renamed or removed. A folder that is not there yet is awaited in its parent. nullptr, with
// the reason in why, when neither can be watched.
std::unique_ptr<HidChangeMonitor> watchVirtualHidBusFolder(const std::string& folder, std::string& why);

// udev's monitor of hidraw nodes: woken once udev has set up or removed a node. nullptr,
// with the reason in why, where udev does not run (nobody would tell of the nodes).
std::unique_ptr<HidChangeMonitor> watchHidrawNodes(std::string& why);

} // namespace platform
