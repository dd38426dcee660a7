#include "device/block_transfer.h"
#include "device/block_write_record.h"
#include "device/kept_block.h"
#include "platform/data_folder.h"
#include "platform/safe_file.h"
#include "transfer_bench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using blocktest::idOf;
using blocktest::pattern;
using blocktest::TransferBench;

const DeviceId kZephyk = idOf(devsim::Product::Zephyk);
constexpr BlockPlace kKeyMap = blockPlaceOf(FULL_REPROGRAM_SEQUENCE);
constexpr BlockPlace kTable = blockPlaceOf(PROFILE_TABLE_SEQUENCE);
constexpr std::size_t kKeyMapSize = 4193;

// What the block's bytes in the unit's flash say about the block's write record.
std::optional<QString> cutNoteOf(const devsim::Device& device, BlockPlace place,
                                 std::size_t size = kKeyMapSize) {
    const devsim::UsbIds ids = device.applicationIds();
    const std::vector<std::uint8_t> block =
        device.readFlash(place.region, place.address, static_cast<std::uint32_t>(size));
    return CutBlockWriteNote(
        {makeDeviceId(ids.vendorId, ids.productId), QString::fromStdString(device.serialNumber())}, place,
        block);
}

bool cut(const devsim::Device& device, BlockPlace place = kKeyMap) {
    return cutNoteOf(device, place).has_value();
}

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
    const auto data = pattern(kKeyMapSize, 1);
    EXPECT_EQ(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, data, {}, PieceOrder::HeadLast).fault,
              BlockFault::DeviceGone);
    EXPECT_TRUE(cut(device));
    // Only that block of that device.
    EXPECT_FALSE(cut(device, kTable));
    EXPECT_FALSE(BlockWriteWasCut({idOf(devsim::Product::NumPad), {}}, kKeyMap,
                                  device.readFlash(1, kKeyMap.address, 64)));

    device.setFaults({});
    device.plugIn();
    ASSERT_TRUE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, data, {}, PieceOrder::HeadLast));
    EXPECT_FALSE(cut(device));
}

// A unit known by its serial number is cut by its record whatever its bytes; one without
// is told by them, and its block, written whole, is whole.
TEST_F(BlockWriteRecordTest, AWriteCutAtItsFinishingCommandStaysRecordedForAUnitWithASerialNumber) {
    for (const std::string serial : {"A1", ""}) {
        SCOPED_TRACE(serial);
        devsim::Device& device = bench.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
        device.setSerialNumber(serial);
        device.plugIn();
        devsim::Faults faults;
        faults.noReply = true;
        faults.noReplyCode = HIDCMD_APPLY;
        device.setFaults(faults);
        BlockOptions options;
        options.resendLimit = 0;
        EXPECT_FALSE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(kKeyMapSize, 2), options));
        EXPECT_EQ(cut(device), !serial.empty());
        device.unplug();
    }
}

// A unit without a serial number whose finishing command went unanswered holds the written
// block whole: the page's next whole write of it, unread in between, ends the first record.
TEST_F(BlockWriteRecordTest, AWholeWriteAfterAnUnansweredFinishEndsItsRecordOnTheSameConnection) {
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    std::vector<BYTE> block(kKeyMapSize);
    ASSERT_TRUE(ReadBlock(kZephyk, kKeyMap.region, kKeyMap.address, block));
    devsim::Faults faults;
    faults.noReply = true;
    faults.noReplyCode = HIDCMD_APPLY;
    device.setFaults(faults);
    BlockOptions options;
    options.resendLimit = 0;
    EXPECT_FALSE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(kKeyMapSize, 2), options));
    const auto records = [] {
        return QDir(platform::documentsDataFolder()).entryList({QStringLiteral("BlockWrite_*.rec")}).size();
    };
    ASSERT_EQ(records(), 1);
    device.setFaults({});
    ASSERT_TRUE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(kKeyMapSize, 3)));
    EXPECT_EQ(records(), 0);
}

TEST_F(BlockWriteRecordTest, AWriteThatSentNothingLeavesNoRecord) {
    // No device at all.
    EXPECT_EQ(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(kKeyMapSize, 3)).fault,
              BlockFault::NotConnected);
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    EXPECT_FALSE(cut(device));
    BlockOptions cancelled;
    cancelled.cancelled = [] { return true; };
    EXPECT_EQ(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(kKeyMapSize, 3), cancelled).fault,
              BlockFault::Cancelled);
    EXPECT_FALSE(cut(device));
}

TEST_F(BlockWriteRecordTest, AWriteThatRunsIsNotCut) {
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    bool cutSeenDuring = true;
    bool recordedDuring = false;
    BlockOptions options;
    options.progress = [&](std::size_t done, std::size_t) {
        if (done != 3)
            return;
        cutSeenDuring = BlockWriteWasCut({kZephyk, {}}, kKeyMap, std::vector<BYTE>(kKeyMapSize, 0xFF));
        recordedDuring =
            !QDir(platform::documentsDataFolder())
                 .entryList({QStringLiteral("BlockWrite_%1_N*.rec").arg(blockFileKey(kZephyk, kKeyMap))})
                 .isEmpty();
    };
    ASSERT_TRUE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(kKeyMapSize, 4), options));
    EXPECT_FALSE(cutSeenDuring);
    EXPECT_TRUE(recordedDuring);
    EXPECT_FALSE(cut(device));
}

// As the mouse writes its table: without a finishing command, committed by a plan of its
// own (SAVE: without any).
TEST_F(BlockWriteRecordTest, APlanFinishedLaterStaysRecordedUntilTheFinishNamingItsBlock) {
    for (const std::string serial : {"M1", ""}) {
        SCOPED_TRACE(serial);
        devsim::Device& device = bench.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
        device.setSerialNumber(serial);
        device.plugIn();
        const auto table = pattern(kKeyMapSize, 5);
        BlockWritePlan pieces = BlockWritePlan::of(FULL_REPROGRAM_SEQUENCE, table);
        pieces.finish.reset();
        pieces.finishedLater = true;
        pieces.recordNote = QStringLiteral("activeProfile=2");
        ASSERT_TRUE(WriteBlock(kZephyk, pieces));
        // Whole, and still not taken by the device.
        EXPECT_EQ(cutNoteOf(device, kKeyMap), QStringLiteral("activeProfile=2"));

        BlockWritePlan commit;
        commit.addBlock(kKeyMap);
        commit.finish = BlockFinish{HIDCMD_APPLY, 0};
        ASSERT_TRUE(WriteBlock(kZephyk, commit));
        EXPECT_EQ(cutNoteOf(device, kKeyMap), std::nullopt);

        pieces.finishedLater = false;
        ASSERT_TRUE(WriteBlock(kZephyk, pieces));
        EXPECT_FALSE(cut(device));
        device.unplug();
    }
}

// A cut leaves, byte by byte, what was there, what was being written, or erased flash.
TEST(BytesOfCutWrite, OnlyBytesFromBeforeWrittenAndErasedAreACutOfTheWrite) {
    const std::vector<BYTE> before{1, 2, 3, 4};
    const std::vector<BYTE> written{5, 6, 7, 8};
    struct Case {
        const char* what;
        std::vector<BYTE> block;
        bool beforeKnown;
        bool wholeEndsIt;
        bool cut;
    };
    const Case cases[] = {
        {"new head over old records", {5, 6, 3, 4}, true, true, true},
        {"old head over new records", {1, 2, 7, 8}, true, true, true},
        {"erased after the head", {5, 0xFF, 0xFF, 0xFF}, true, true, true},
        {"erased whole", {0xFF, 0xFF, 0xFF, 0xFF}, true, true, true},
        {"the old block whole", {1, 2, 3, 4}, true, true, false},
        {"the old block whole, its write ended later", {1, 2, 3, 4}, true, false, false},
        {"old bytes, erased tail", {1, 2, 0xFF, 0xFF}, true, true, true},
        {"the new block whole", {5, 6, 7, 8}, true, true, false},
        {"the new block whole, its write ended later", {5, 6, 7, 8}, true, false, true},
        {"another unit's block", {5, 6, 7, 9}, true, true, false},
        {"a byte neither old nor new", {1, 2, 9, 8}, true, true, false},
        {"unknown before: anything but the new block", {9, 9, 9, 9}, false, true, true},
        {"unknown before, the new block whole", {5, 6, 7, 8}, false, true, false},
        {"nothing read", {}, true, true, false},
    };
    for (const Case& each : cases)
        EXPECT_EQ(BytesOfCutWrite(each.block, before, each.beforeKnown, written, each.wholeEndsIt), each.cut)
            << each.what;
    // Beyond what was known before, any byte may have been there: no whole old block is told.
    EXPECT_TRUE(
        BytesOfCutWrite(std::vector<BYTE>{1, 2, 9, 9}, std::span(before).first(2), true, written, true));
    EXPECT_TRUE(BytesOfCutWrite(before, std::span(before).first(2), true, written, true));
}

// When a record of a unit without a serial number ends: a read that finds the whole image it
// wrote, or a later whole write of the block that began on what it left (cut or whole).
TEST_F(BlockWriteRecordTest, ARecordEndsWhenItsBlockIsKnownWhole) {
    const std::vector<BYTE> before{1, 2, 3, 4};
    const std::vector<BYTE> written{5, 6, 7, 8};
    const BlockPlace place{REGION_DATAFLASH, 0x4000};
    enum class Then { Read, WholeWrite, WholeWriteAfterStop };
    struct Case {
        const char* what;
        std::string serial;
        bool wholeEndsIt;
        Then then;
        std::vector<BYTE> found;
        bool cut; // read: the block is taken as cut
        bool ends;
    };
    const Case cases[] = {
        {"read: the written block whole", "", true, Then::Read, written, false, true},
        {"read: the written block, its write ended later", "", false, Then::Read, written, true, false},
        {"read: the written block's first bytes", "", true, Then::Read, {5, 6}, false, false},
        {"read: the old block whole", "", true, Then::Read, before, false, false},
        {"read: old and new mixed", "", true, Then::Read, {5, 6, 3, 4}, true, false},
        {"read: another unit's block", "", true, Then::Read, {9, 9, 9, 9}, false, false},
        {"read: a unit with a serial number, the written block", "S1", true, Then::Read, written, true,
         false},
        {"write over the written block whole", "", true, Then::WholeWrite, written, false, true},
        {"write over it, its write ended later", "", false, Then::WholeWrite, written, false, true},
        {"write over a mixed block", "", true, Then::WholeWrite, {5, 0xFF, 3, 4}, false, true},
        {"write over the old block whole (maybe a twin)", "", true, Then::WholeWrite, before, false, false},
        {"write over another unit's block", "", true, Then::WholeWrite, {9, 9, 9, 9}, false, false},
        {"write by the unit with the serial number", "S1", true, Then::WholeWrite, {9, 9, 9, 9}, false, true},
        {"write on the connection the write stopped on",
         "",
         true,
         Then::WholeWriteAfterStop,
         {},
         false,
         true},
    };
    const auto records = [] {
        return QDir(platform::documentsDataFolder()).entryList({QStringLiteral("BlockWrite_*.rec")}).size();
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const DeviceUnit unit{kZephyk, QString::fromStdString(each.serial)};
        {
            RecordedBlock block{place, before, true, written, each.wholeEndsIt, {}};
            BlockWriteRecord record(unit, {block}, QStringLiteral("cut"));
            record.started();
            record.stopped();
        }
        ASSERT_EQ(records(), 1);
        if (each.then == Then::Read) {
            EXPECT_EQ(BlockWriteWasCut(unit, place, each.found), each.cut);
        } else {
            // After a stop what the block holds is not known, but the unit is the same.
            const bool stopped = each.then == Then::WholeWriteAfterStop;
            RecordedBlock block{place, each.found, !stopped, {7, 7, 7, 7}, true, {}};
            if (stopped)
                block.stoppedBefore.push_back(written);
            BlockWriteRecord record(unit, {block}, {});
            record.started();
            record.finished();
        }
        EXPECT_EQ(records(), each.ends ? 0 : 1);
        for (const QString& name :
             QDir(platform::documentsDataFolder()).entryList({QStringLiteral("BlockWrite_*.rec")}))
            QFile::remove(QDir(platform::documentsDataFolder()).filePath(name));
    }
}

// Two units of one model, A cut and B plugged in its place: B's whole block is B's, A's
// record stays for A until A is written whole.
class TwoUnitsTest : public BlockWriteRecordTest, public testing::WithParamInterface<bool> {
protected:
    devsim::Device& unit(const std::string& serial, unsigned seed) {
        devsim::Device& device = bench.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
        device.setSerialNumber(GetParam() ? serial : std::string());
        device.writeFlash(kKeyMap.region, kKeyMap.address, pattern(kKeyMapSize, seed));
        return device;
    }
    // The program reads a unit's block before it writes it, as the pages do.
    static void readBlock() {
        std::vector<BYTE> block(kKeyMapSize);
        ASSERT_TRUE(ReadBlock(kZephyk, kKeyMap.region, kKeyMap.address, block));
    }
};

TEST_P(TwoUnitsTest, AWholeBlockOfAnotherUnitIsNotCutAndTheRecordStaysForItsUnit) {
    devsim::Device& a = unit("A1", 10);
    devsim::Device& b = unit("B2", 20);
    a.plugIn();
    readBlock();
    devsim::Faults faults;
    faults.disconnectAfterReports = 40;
    a.setFaults(faults);
    const auto written = pattern(kKeyMapSize, 11);
    EXPECT_EQ(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, written, {}, PieceOrder::HeadLast).fault,
              BlockFault::DeviceGone);
    ASSERT_TRUE(cut(a));

    b.plugIn();
    EXPECT_FALSE(cut(b));
    readBlock();
    // B written whole leaves A's record standing.
    ASSERT_TRUE(
        WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(kKeyMapSize, 21), {}, PieceOrder::HeadLast));
    EXPECT_FALSE(cut(b));
    EXPECT_TRUE(cut(a));
    b.unplug();

    // A back, read and written whole: repaired, its record gone.
    a.setFaults({});
    a.plugIn();
    EXPECT_TRUE(cut(a));
    readBlock();
    ASSERT_TRUE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, written, {}, PieceOrder::HeadLast));
    EXPECT_FALSE(cut(a));
    EXPECT_TRUE(
        QDir(platform::documentsDataFolder()).entryList({QStringLiteral("BlockWrite_*.rec")}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutSerialNumbers, TwoUnitsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& each) {
                             return each.param ? "SerialNumbers" : "NoSerialNumbers";
                         });

// A whole write leaves no record behind, also one that wrote what the block held already.
TEST_F(BlockWriteRecordTest, AWholeWriteOfTheBytesTheBlockHeldLeavesNoRecord) {
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    const auto data = pattern(kKeyMapSize, 8);
    device.writeFlash(kKeyMap.region, kKeyMap.address, data);
    std::vector<BYTE> block(kKeyMapSize);
    ASSERT_TRUE(ReadBlock(kZephyk, kKeyMap.region, kKeyMap.address, block));
    ASSERT_TRUE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, data));
    EXPECT_TRUE(
        QDir(platform::documentsDataFolder()).entryList({QStringLiteral("BlockWrite_*.rec")}).isEmpty());
}

// A record of the older naming (the model's block alone, no unit fields) is not read: it cuts
// no unit's block, whatever the block holds, holds back no kept copy, and is left as it is by a
// whole write of the block; a unit's own record beside it still cuts that unit's block.
TEST_F(BlockWriteRecordTest, ARecordOfTheOlderNamingCutsNoBlockOfAnyUnit) {
    const QString older = QStringLiteral("%1/BlockWrite_%2.rec")
                              .arg(platform::documentsDataFolder(), blockFileKey(kZephyk, kKeyMap));
    struct Case {
        const char* what;
        std::string serial;
        std::vector<BYTE> block;
        bool ownRecord;
    };
    const std::vector<BYTE> whole = pattern(kKeyMapSize, 1);
    std::vector<BYTE> halfErased = whole;
    std::fill(halfErased.begin() + kKeyMapSize / 2, halfErased.end(), BYTE{0xFF});
    const Case cases[] = {
        {"a whole block, a unit with a serial number", "S1", whole, false},
        {"a whole block, a unit without one", "", whole, false},
        {"half erased, a unit with a serial number", "S1", halfErased, false},
        {"half erased, a unit without one", "", halfErased, false},
        {"erased, a unit without one", "", std::vector<BYTE>(kKeyMapSize, 0xFF), false},
        {"the unit's own record beside it", "S1", whole, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        ASSERT_TRUE(platform::saveFileWhole(older, QByteArrayLiteral("activeProfile=3\n")).isEmpty());
        const DeviceUnit unit{kZephyk, QString::fromStdString(each.serial)};
        if (each.ownRecord) {
            BlockWriteRecord record(unit,
                                    {RecordedBlock{kKeyMap, {}, false, pattern(kKeyMapSize, 2), true, {}}},
                                    QStringLiteral("own"));
            record.started();
            record.stopped();
        }
        EXPECT_EQ(CutBlockWriteNote(unit, kKeyMap, each.block),
                  each.ownRecord ? std::optional<QString>(QStringLiteral("own")) : std::nullopt);
        EXPECT_FALSE(CutWriteAwaitsRepair(kZephyk, kKeyMap));
        EXPECT_TRUE(QFile::exists(older));
        for (const QString& name :
             QDir(platform::documentsDataFolder()).entryList({QStringLiteral("BlockWrite_*.rec")}))
            QFile::remove(QDir(platform::documentsDataFolder()).filePath(name));
    }

    // A whole write of the block, by a unit with a serial number and by one without, leaves it.
    for (const std::string serial : {"S9", ""}) {
        SCOPED_TRACE(serial);
        ASSERT_TRUE(platform::saveFileWhole(older, QByteArrayLiteral("\n")).isEmpty());
        devsim::Device& device = bench.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
        device.setSerialNumber(serial);
        device.plugIn();
        EXPECT_FALSE(cut(device));
        ASSERT_TRUE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, pattern(kKeyMapSize, 2)));
        EXPECT_FALSE(cut(device));
        EXPECT_EQ(QDir(platform::documentsDataFolder()).entryList({QStringLiteral("BlockWrite_*.rec")}),
                  QStringList{QFileInfo(older).fileName()});
        device.unplug();
        QFile::remove(older);
    }
}

// A write of a block shorter than the one it replaces, cut on a unit without a serial number:
// what the block held before is known as far as it was last read, so a twin that holds the
// old block whole is told by it; beyond what was read, the old block is not known.
TEST_F(BlockWriteRecordTest, ATwinHoldingTheWholeOldBlockOfACutShorterWriteIsWholeAsFarAsItWasRead) {
    const BlockPlace place{REGION_DATAFLASH, 0x10000};
    const std::vector<BYTE> old = pattern(300, 30);
    const std::vector<BYTE> written = pattern(170, 31);
    struct Case {
        const char* what;
        std::vector<std::size_t> reads; // the lengths of reads that follow each other
        bool twinCut;
    };
    const Case cases[] = {
        {"read whole in one read", {300}, false},
        {"read whole in two reads, the head and the rest", {124, 176}, false},
        {"read as far as the new block reaches", {170}, true},
        {"not read", {}, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        devsim::Device& a = bench.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
        devsim::Device& b = bench.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
        for (devsim::Device* unit : {&a, &b}) {
            unit->setSerialNumber({});
            unit->writeFlash(place.region, place.address, old);
        }
        a.plugIn();
        {
            BlockTransfer transfer(kZephyk);
            std::vector<BYTE> read(300);
            std::size_t at = 0;
            for (const std::size_t length : each.reads) {
                ASSERT_TRUE(transfer.Read(place.region, static_cast<DWORD>(place.address + at),
                                          std::span(read).subspan(at, length)));
                at += length;
            }
        }
        // The erase and the first two pieces of the body arrive; the head never does.
        devsim::Faults faults;
        faults.disconnectAfterReports = 3;
        a.setFaults(faults);
        BlockWritePlan plan;
        plan.steps.emplace_back(BlockErase{place.region, 512, place.address, 0});
        plan.appendHeadLast(place.region, place.address, std::span(written).first(4),
                            std::span(written).subspan(4));
        plan.finish = BlockFinish{HIDCMD_APPLY, 0};
        EXPECT_EQ(WriteBlock(kZephyk, plan).fault, BlockFault::DeviceGone);
        EXPECT_TRUE(cutNoteOf(a, place, old.size()).has_value());

        b.plugIn();
        EXPECT_EQ(cutNoteOf(b, place, old.size()).has_value(), each.twinCut);
        EXPECT_TRUE(cutNoteOf(a, place, old.size()).has_value());
        b.unplug();
        for (const QString& name :
             QDir(platform::documentsDataFolder()).entryList({QStringLiteral("BlockWrite_*.rec")}))
            QFile::remove(QDir(platform::documentsDataFolder()).filePath(name));
    }
}

// Where the record cannot be saved the write goes on, after the user was told once.
TEST_F(BlockWriteRecordTest, ARecordThatCannotBeSavedIsToldOnceAndTheWriteGoesOn) {
    const QString folder = platform::documentsDataFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(platform::saveFileWhole(folder, QByteArrayLiteral("not a folder")).isEmpty());
    ResetUnsavedSafetyNetNoticeForTesting();
    testsupport::ScopedScriptedPrompts prompts;
    prompts->expectMessage(QStringLiteral("cannot be restored"));
    devsim::Device& device = bench.simulator().addDevice(devsim::Product::Zephyk);
    const auto data = pattern(kKeyMapSize, 7);
    EXPECT_TRUE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, data));
    EXPECT_TRUE(WriteBlock(kZephyk, FULL_REPROGRAM_SEQUENCE, data));
    EXPECT_EQ(device.readFlash(kKeyMap.region, kKeyMap.address, kKeyMapSize), data);
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(prompts->texts().size(), 1);
    QFile::remove(folder);
    ResetUnsavedSafetyNetNoticeForTesting();
}

TEST(KeptBlock, OnlyARegularFileOfTheBlocksSizeIsTaken) {
    QTemporaryDir folder;
    const QString path = keptBlockPath(folder.path(), {kZephyk, {}}, kKeyMap);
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
