#include "device/block_transfer.h"
#include "device/kept_block.h"
#include "platform/data_folder.h"
#include "transfer_bench.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using blocktest::idOf;
using blocktest::pattern;
using blocktest::TransferBench;

const DeviceId kZephyk = idOf(devsim::Product::Zephyk);
constexpr BlockPlace kKeyMap = blockPlaceOf(FULL_REPROGRAM_SEQUENCE);
constexpr BlockPlace kTable = blockPlaceOf(PROFILE_TABLE_SEQUENCE);

class BlockWriteRecordTest : public testing::Test {
protected:
    BlockWriteRecordTest() {
        QDir data(platform::documentsDataFolder());
        for (const QString& name : data.entryList({QStringLiteral("BlockWrite_*.rec")}, QDir::Files))
            data.remove(name);
    }

    devsim::Device& cutAfter(std::uint32_t reports) {
        devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
        devsim::Faults faults;
        faults.disconnectAfterReports = reports;
        device.setFaults(faults);
        return device;
    }

    TransferBench bench;
};

TEST_F(BlockWriteRecordTest, AWriteCutOnItsWayStaysRecordedUntilAWholeWriteOfTheBlock) {
    devsim::Device& device = cutAfter(40);
    const auto data = pattern(4193, 1);
    EXPECT_EQ(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, data, {}, PieceOrder::HeadLast).fault,
              BlockFault::DeviceGone);
    EXPECT_TRUE(BlockWriteWasCut(kZephyk, kKeyMap));
    // Only that block of that device.
    EXPECT_FALSE(BlockWriteWasCut(kZephyk, kTable));
    EXPECT_FALSE(BlockWriteWasCut(idOf(devsim::Product::NumPad), kKeyMap));

    device.setFaults({});
    device.plugIn();
    ASSERT_TRUE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, data, {}, PieceOrder::HeadLast));
    EXPECT_FALSE(BlockWriteWasCut(kZephyk, kKeyMap));
}

TEST_F(BlockWriteRecordTest, AWriteCutAtItsFinishingCommandStaysRecorded) {
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    devsim::Faults faults;
    faults.noReply = true;
    faults.noReplyCode = HIDCMD_APPLY;
    device.setFaults(faults);
    BlockOptions options;
    options.resendLimit = 0;
    EXPECT_FALSE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(4193, 2), options));
    EXPECT_TRUE(BlockWriteWasCut(kZephyk, kKeyMap));
}

TEST_F(BlockWriteRecordTest, AWriteThatSentNothingLeavesNoRecord) {
    // No device at all.
    EXPECT_EQ(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(4193, 3)).fault, BlockFault::NotConnected);
    EXPECT_FALSE(BlockWriteWasCut(kZephyk, kKeyMap));
    bench.simulator().addDevice(devsim::Product::Zephyk);
    BlockOptions cancelled;
    cancelled.cancelled = [] { return true; };
    EXPECT_EQ(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(4193, 3), cancelled).fault,
              BlockFault::Cancelled);
    EXPECT_FALSE(BlockWriteWasCut(kZephyk, kKeyMap));
}

TEST_F(BlockWriteRecordTest, AWriteThatRunsIsNotCut) {
    bench.simulator().addDevice(devsim::Product::Zephyk);
    bool cutSeenDuring = true;
    bool recordedDuring = false;
    BlockOptions options;
    options.progress = [&](std::size_t done, std::size_t) {
        if (done != 3)
            return;
        cutSeenDuring = BlockWriteWasCut(kZephyk, kKeyMap);
        recordedDuring =
            QFile::exists(QStringLiteral("%1/BlockWrite_%2.rec")
                              .arg(platform::documentsDataFolder(), blockFileKey(kZephyk, kKeyMap)));
    };
    ASSERT_TRUE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(4193, 4), options));
    EXPECT_FALSE(cutSeenDuring);
    EXPECT_TRUE(recordedDuring);
    EXPECT_FALSE(BlockWriteWasCut(kZephyk, kKeyMap));
}

// As the mouse writes its table: without a finishing command, committed by a plan of its
// own (SAVE: without any).
TEST_F(BlockWriteRecordTest, APlanFinishedLaterStaysRecordedUntilTheFinishNamingItsBlock) {
    bench.simulator().addDevice(devsim::Product::Zephyk);
    const auto table = pattern(4193, 5);
    BlockWritePlan pieces = BlockWritePlan::of(FULL_REPROGRAM_SEQUENCE, table);
    pieces.finish.reset();
    pieces.finishedLater = true;
    pieces.recordNote = QStringLiteral("activeProfile=2");
    ASSERT_TRUE(WriteBlock(kZephyk, pieces));
    EXPECT_TRUE(BlockWriteWasCut(kZephyk, kKeyMap));
    EXPECT_EQ(CutBlockWriteNote(kZephyk, kKeyMap), QStringLiteral("activeProfile=2"));

    BlockWritePlan commit;
    commit.addBlock(kKeyMap);
    commit.finish = BlockFinish{HIDCMD_APPLY, 0};
    ASSERT_TRUE(WriteBlock(kZephyk, commit));
    EXPECT_FALSE(BlockWriteWasCut(kZephyk, kKeyMap));
    EXPECT_EQ(CutBlockWriteNote(kZephyk, kKeyMap), std::nullopt);

    pieces.finishedLater = false;
    ASSERT_TRUE(WriteBlock(kZephyk, pieces));
    EXPECT_FALSE(BlockWriteWasCut(kZephyk, kKeyMap));
}

TEST(KeptBlock, OnlyARegularFileOfTheBlocksSizeIsTaken) {
    QTemporaryDir folder;
    const QString path = keptBlockPath(folder.path(), kZephyk, kKeyMap);
    EXPECT_TRUE(path.endsWith(QStringLiteral("KeptBlock_1C6C_") + blockFileKey(kZephyk, kKeyMap).mid(5) +
                              QStringLiteral(".bin")));
    EXPECT_EQ(loadKeptBlock(path, 16), std::nullopt);
    const auto bytes = pattern(16, 6);
    ASSERT_TRUE(saveKeptBlock(path, bytes));
    EXPECT_EQ(loadKeptBlock(path, 16), bytes);
    EXPECT_EQ(loadKeptBlock(path, 15), std::nullopt) << "longer than the block";
    EXPECT_EQ(loadKeptBlock(path, 17), std::nullopt) << "shorter than the block";
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(loadKeptBlock(path, 16), std::nullopt) << "a folder";
    EXPECT_FALSE(saveKeptBlock(path, bytes));
}

} // namespace
