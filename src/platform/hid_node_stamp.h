#pragma once

#include "platform/hid_backend.h"

#include <string>

namespace platform {

// The stamp of the file at path: its file system, inode and birth time (the change time
// where the file system keeps no birth time). The birth time is what matters where inode
// numbers are reused at once (ext4); a permission change, as udev makes after a node
// appears, changes neither.
HidNodeStamp hidNodeStamp(const std::string& path);

} // namespace platform
