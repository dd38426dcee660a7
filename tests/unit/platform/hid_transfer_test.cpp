/*
 * A HID transfer result yields an error code through hidTransferError: zero when bytes moved, and
 * the given errno on failure. A failure without a code, a count of zero and a negative count all
 * become EIO. A failed result also carries that code as its detail and the code's strerror text as
 * its message.
 */
#include "platform/hid_backend.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace {

struct TransferCase {
    const char* name;
    platform::HidTransfer transfer;
    int error; // what the transport shows as the system's last error; 0: bytes moved
};

TEST(HidTransfer, FailuresNameTheErrorAndNothingMovedIsOne) {
    const TransferCase cases[] = {
        {"bytes moved", platform::hidTransferred(65), 0},
        {"the wait ran out", platform::hidTransferFailed(ETIMEDOUT), ETIMEDOUT},
        {"the device went away", platform::hidTransferFailed(ENODEV), ENODEV},
        {"a failure without a code", platform::hidTransferFailed(0), EIO},
        {"nothing moved", platform::hidTransferred(0), EIO},
        {"a negative count", platform::hidTransferred(-1), EIO},
        {"a success made by hand that moved nothing", platform::HidTransfer(0), EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::hidTransferError(c.transfer), c.error);
        // Only failed transfers have a detail and a message to compare.
        if (c.transfer.ok())
            continue;
        EXPECT_EQ(*c.transfer.detail(), c.error);
        EXPECT_EQ(c.transfer.message(), QString::fromLocal8Bit(std::strerror(c.error)));
    }
}

} // namespace
