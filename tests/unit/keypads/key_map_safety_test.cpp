// A keypad block a cut write left behind, and ".QXN" files on odd paths and full disks.
#include "keypads/keypad_reprogram_block.h"
#include "support/odd_files.h"

#include <gtest/gtest.h>

namespace {

// Twenty filled records make the block valid before it is cut, so any later failure comes from the
// cut alone.
TEST(KeypadCutBlock, IsNoValidKeyMapAndIsReplacedByAnEmptyOne) {
    KeypadReprogramBlock block = emptyKeypadBlock(KeypadKind::NumPad);
    block.Count = 20;
    for (std::size_t i = 0; i < 20; ++i)
        block.Records[i].SourceKeys[0] = static_cast<BYTE>(i + 1);
    ASSERT_TRUE(isValidKeyMap(block, KeypadKind::NumPad));

    // Written head first and cut at piece 10: records 13 and on erased.
    KeypadBlockImage image = block.encode();
    // Everything from the tenth piece of FLASH_PIECE_MAX bytes onward is set to the erased value
    // 0xFF, as an interrupted head-first write would leave it.
    std::fill(image.begin() + 9 * FLASH_PIECE_MAX, image.end(), BYTE{0xFF});
    const KeypadReprogramBlock cut = KeypadReprogramBlock::decode(image);
    EXPECT_TRUE(IsCutKeyMapBlock(image, keypadKeyMapLayout(KeypadKind::NumPad)));
    EXPECT_FALSE(isValidKeyMap(cut, KeypadKind::NumPad));
    // A cut block is not kept: it must be replaced by that kind's empty block.
    EXPECT_EQ(validOrEmptyKeyMap(cut, KeypadKind::NumPad), emptyKeypadBlock(KeypadKind::NumPad));

    // Written head last and cut at piece 10.
    KeypadBlockImage headLast = block.encode();
    // With the head written last, a cut also leaves the first piece erased, besides the tail.
    std::fill(headLast.begin(), headLast.begin() + FLASH_PIECE_MAX, BYTE{0xFF});
    std::fill(headLast.begin() + 9 * FLASH_PIECE_MAX, headLast.end(), BYTE{0xFF});
    EXPECT_TRUE(IsCutKeyMapBlock(headLast, keypadKeyMapLayout(KeypadKind::BleNumPad)));
}

TEST(KeypadFiles, PipesAndDevicesAreRefusedWithAMessage) {
    testsupport::Fifo fifo;
    ASSERT_TRUE(fifo.made());
    // A FIFO and a character device must both be refused with a message instead of being read.
    for (const QString& path : {fifo.path(), QStringLiteral("/dev/zero")}) {
        const auto read = ReadRecordFile<KEYPAD_NUMPAD_RECORD_LAYOUT>(path);
        EXPECT_FALSE(read);
        EXPECT_FALSE(read.message().isEmpty());
    }
}

TEST(KeypadFiles, ASaveOnAFullDiskFailsAndTheEarlierFileStaysByteForByte) {
    testsupport::SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString path = disk.path(QStringLiteral("pad.QXN"));
    KeypadReprogramBlock block = emptyKeypadBlock(KeypadKind::NumPad);
    ASSERT_TRUE(WriteRecordFile(path, block));
    const QByteArray before = testsupport::fileBytes(path);
    // Once the disk is full, the second save must fail and leave the first file's bytes untouched.
    disk.fill();
    block.Count = 1;
    const auto written = WriteRecordFile(path, block);
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.message().isEmpty());
    EXPECT_EQ(testsupport::fileBytes(path), before);
}

} // namespace
