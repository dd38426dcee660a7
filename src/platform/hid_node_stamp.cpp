/*
 * Reads a node's identity with statx. It prefers the birth time and falls back to the change time,
 * and returns an all-zero stamp when the path cannot be examined.
 */
#include "platform/hid_node_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

HidNodeStamp hidNodeStamp(const std::string& path) {
    HidNodeStamp stamp;
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME | STATX_CTIME,
                &status) != 0)
        return stamp;
    // The major number goes in the high 32 bits and the minor in the low 32. For example, device
    // 8:1 gives 0x0000000800000001.
    stamp.fileSystem = (static_cast<std::uint64_t>(status.stx_dev_major) << 32) | status.stx_dev_minor;
    stamp.inode = status.stx_ino;
    // A birth time is taken as missing when stx_mask lacks it or its seconds are 0.
    const bool born = (status.stx_mask & STATX_BTIME) != 0 && status.stx_btime.tv_sec != 0;
    const statx_timestamp& made = born ? status.stx_btime : status.stx_ctime;
    stamp.madeSeconds = made.tv_sec;
    stamp.madeNanoseconds = made.tv_nsec;
    return stamp;
}

} // namespace platform
