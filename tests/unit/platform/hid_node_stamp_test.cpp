/*
 * Exercises hidNodeStamp, a value that tells one instance of a device node from another. A missing
 * path gives the default stamp, and the same file gives the same stamp on each call. A file
 * deleted and made again under the same path gives a different stamp, while a permission change
 * keeps it.
 */
#include "platform/hid_node_stamp.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates an empty file with owner-only rights and closes it at once; a failed open ends the
// calling test.
void makeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
}

TEST(HidNodeStamp, TellsANodeMadeAgainFromTheOneBefore) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("hidraw0")).toStdString();
    EXPECT_EQ(platform::hidNodeStamp(path), platform::HidNodeStamp{});

    makeFile(path);
    const platform::HidNodeStamp first = platform::hidNodeStamp(path);
    EXPECT_NE(first, platform::HidNodeStamp{});
    EXPECT_EQ(platform::hidNodeStamp(path), first);

    // Made again a moment later, as a device restarts; the freed inode may come back.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // The pause lets the new file's times differ from the old one's, since the inode number alone
    // may repeat.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    makeFile(path);
    EXPECT_NE(platform::hidNodeStamp(path), first);
}

// udev sets a new node's owner and access rights after it appears: still the same node.
TEST(HidNodeStamp, StaysThroughAPermissionChange) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("hidraw0")).toStdString();
    makeFile(path);
    struct statx status {};
    ASSERT_EQ(::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status), 0);
    // Where the file system reports no STATX_BTIME or a zero birth time, the test is skipped.
    if ((status.stx_mask & STATX_BTIME) == 0 || status.stx_btime.tv_sec == 0)
        GTEST_SKIP() << "this file system keeps no birth time";

    const platform::HidNodeStamp before = platform::hidNodeStamp(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // chmod changes the file's status-change time, yet the stamp must stay equal.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(platform::hidNodeStamp(path), before);
}

} // namespace
