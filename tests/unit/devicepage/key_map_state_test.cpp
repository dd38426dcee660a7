/*
 * Checks two key map helpers. KeyMapBlocks tells whether the working copy differs from the
 * device's by their encoded bytes. KeyMapApplyQueue runs one write at a time, merges what is
 * requested meanwhile into one waiting write, and drops that write when the running one fails.
 */
#include "devicepage/key_map_state.h"

#include <array>

#include <gtest/gtest.h>

namespace {

struct TinyBlock {
    std::array<unsigned char, 2> bytes{};
    // Encoding returns the bytes unchanged, so Differ compares exactly the two arrays.
    std::array<unsigned char, 2> encode() const { return bytes; }
};

TEST(KeyMapBlocks, DifferOnlyWhileTheirBytesDiffer) {
    // Built from one block, working and device start equal.
    KeyMapBlocks<TinyBlock> blocks(TinyBlock{{1, 2}});
    EXPECT_FALSE(blocks.Differ());
    blocks.working.bytes[1] = 3;
    EXPECT_TRUE(blocks.Differ());
    blocks.device = blocks.working;
    EXPECT_FALSE(blocks.Differ());
}

TEST(KeyMapApplyQueue, OneWriteAtATimeAndWhatWaitedGoesOutAfterASuccess) {
    KeyMapApplyQueue queue;
    // Request returns the value to write when it starts a write at once, and nullopt when one is
    // already running.
    EXPECT_EQ(queue.Request(0), 0);
    EXPECT_TRUE(queue.Running());
    // Edits made while the write runs wait for it, however many.
    EXPECT_EQ(queue.Request(0), std::nullopt);
    EXPECT_EQ(queue.Request(0), std::nullopt);
    EXPECT_TRUE(queue.Waiting());
    EXPECT_EQ(queue.Finished(true), 0);
    EXPECT_TRUE(queue.Running());
    EXPECT_FALSE(queue.Waiting());
    EXPECT_EQ(queue.Finished(true), std::nullopt);
    EXPECT_FALSE(queue.Running());
    // Two writes started: the first request, and one for both requests that waited.
    EXPECT_EQ(queue.Started(), 2);
}

TEST(KeyMapApplyQueue, AFailedWriteDropsWhatWaited) {
    KeyMapApplyQueue queue;
    ASSERT_EQ(queue.Request(0), 0);
    EXPECT_EQ(queue.Request(1), std::nullopt);
    EXPECT_EQ(queue.Finished(false), std::nullopt);
    EXPECT_FALSE(queue.Running());
    EXPECT_FALSE(queue.Waiting());
    // The next APPLY starts afresh.
    EXPECT_EQ(queue.Request(0), 0);
    EXPECT_EQ(queue.Started(), 2);
}

TEST(KeyMapApplyQueue, OfTwoWaitingRequestsTheWiderIsWritten) {
    struct Case {
        int first;
        int second;
        int written;
    };
    // Of two waiting requests the larger value is written: 0 then 1 and 1 then 0 both write 1.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 0, 1}, Case{0, 0, 0}}) {
        KeyMapApplyQueue queue;
        ASSERT_EQ(queue.Request(0), 0);
        queue.Request(c.first);
        queue.Request(c.second);
        EXPECT_EQ(queue.Finished(true), c.written) << c.first << " then " << c.second;
    }
}

} // namespace
