// Key-map blocks a cut write left behind, and key-map files on odd paths and full disks.
#include "keyboards/full_reprogram_block.h"
#include "keyboards/qxk_file.h"
#include "keyboards/split_data_file.h"
#include "keyboards/split_reprogram_block.h"
#include "support/odd_files.h"

#include <algorithm>
#include <sys/stat.h>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* name;
    KeyMapBlockLayout layout;
    std::size_t size;
};

const LayoutCase kLayouts[] = {
    {"keyboard", FULL_KEYMAP_LAYOUT, FULL_REPROGRAM_BLOCK_SIZE},
    {"split keyboard", SPLIT_KEYMAP_LAYOUT, SPLIT_REPROGRAM_BLOCK_SIZE},
};

// A block with its magic and count records, each a few set bytes and zeros.
std::vector<BYTE> validBlock(const LayoutCase& c, std::size_t count) {
    std::vector<BYTE> block(c.size, 0);
    std::copy(c.layout.magic.begin(), c.layout.magic.end(), block.begin());
    block[c.layout.countOffset] = static_cast<BYTE>(count);
    block[c.layout.countOffset + 1] = static_cast<BYTE>(count >> 8);
    for (std::size_t i = 0; i < count; ++i)
        block[c.layout.recordsOffset + i * c.layout.recordSize] = static_cast<BYTE>(i + 1);
    return block;
}

void erase(std::vector<BYTE>& block, std::size_t from, std::size_t to) {
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(from),
              block.begin() + static_cast<std::ptrdiff_t>(std::min(to, block.size())), BYTE{0xFF});
}

TEST(CutKeyMapBlock, TellsACutWriteFromWholeErasedAndForeignBlocks) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const std::size_t cut = 40 * FLASH_PIECE_MAX; // pieces 41 and on never arrived

        EXPECT_FALSE(IsCutKeyMapBlock(validBlock(c, 100), c.layout));
        EXPECT_FALSE(IsCutKeyMapBlock(std::vector<BYTE>(c.size, 0xFF), c.layout)) << "never written";
        EXPECT_FALSE(IsCutKeyMapBlock(std::vector<BYTE>(c.size, 0), c.layout)) << "reset, no magic";

        // Head first, cut at piece 41: magic and count 100, the records after the cut erased.
        std::vector<BYTE> headFirst = validBlock(c, 100);
        erase(headFirst, cut, c.size);
        EXPECT_TRUE(IsCutKeyMapBlock(headFirst, c.layout));
        // The same cut after the records in use says nothing of the records.
        std::vector<BYTE> fewRecords = validBlock(c, 3);
        erase(fewRecords, cut, c.size);
        EXPECT_FALSE(IsCutKeyMapBlock(fewRecords, c.layout));

        // Head last, cut at piece 41: the head and the rest after the cut erased.
        std::vector<BYTE> headLast = validBlock(c, 100);
        erase(headLast, 0, FLASH_PIECE_MAX);
        erase(headLast, cut, c.size);
        EXPECT_TRUE(IsCutKeyMapBlock(headLast, c.layout));
    }
}

class OddKeyMapFiles : public testing::Test {
protected:
    testsupport::Fifo fifo;
};

TEST_F(OddKeyMapFiles, PipesAndDevicesAreRefusedWithAMessage) {
    ASSERT_TRUE(fifo.made());
    for (const QString& path : {fifo.path(), QStringLiteral("/dev/zero")}) {
        const auto qxk = ReadRecordFile<FULL_RECORD_LAYOUT>(path);
        EXPECT_FALSE(qxk.ok());
        EXPECT_FALSE(qxk.message().isEmpty());
        const auto qxd = ReadRecordFile<SPLIT_RECORD_LAYOUT>(path);
        EXPECT_FALSE(qxd.ok());
        EXPECT_FALSE(qxd.message().isEmpty());
    }
}

TEST(KeyMapFilesOnAFullDisk, ASaveFailsAndTheEarlierFileStaysByteForByte) {
    testsupport::SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString qxk = disk.path(QStringLiteral("map.QXK"));
    const QString qxd = disk.path(QStringLiteral("layer.QXD"));
    FullReprogramBlock keyboard = EmptyReprogramBlock();
    keyboard.Count = 1;
    keyboard.Records[0].SourceKeys[0] = 0x01;
    ASSERT_TRUE(WriteRecordFile(qxk, keyboard).ok());
    SplitReprogramBlock split{};
    ASSERT_TRUE(WriteRecordFile(qxd, split).ok());
    const QByteArray qxkBefore = testsupport::fileBytes(qxk);
    const QByteArray qxdBefore = testsupport::fileBytes(qxd);
    ASSERT_EQ(qxkBefore.size(), static_cast<qsizetype>(FULL_REPROGRAM_BLOCK_SIZE));
    disk.fill();

    keyboard.Records[0].SourceKeys[0] = 0x02;
    const auto qxkSave = WriteRecordFile(qxk, keyboard);
    EXPECT_FALSE(qxkSave.ok());
    EXPECT_TRUE(qxkSave.message().contains(QStringLiteral("earlier"))) << qxkSave.message().toStdString();
    EXPECT_EQ(testsupport::fileBytes(qxk), qxkBefore);
    split.Count = 1;
    EXPECT_FALSE(WriteRecordFile(qxd, split).ok());
    EXPECT_EQ(testsupport::fileBytes(qxd), qxdBefore);
}

// A key-map file without its owner's write bit is not replaced, whoever runs the program (root
// may write it): the save fails with a message that says why, and the file stays as it was.
TEST(WriteProtectedKeyMapFile, ASaveFailsAndTheFileStaysByteForByte) {
    QTemporaryDir folder;
    const QString qxk = folder.filePath(QStringLiteral("map.QXK"));
    FullReprogramBlock keyboard = EmptyReprogramBlock();
    keyboard.Count = 1;
    keyboard.Records[0].SourceKeys[0] = 0x01;
    ASSERT_TRUE(WriteRecordFile(qxk, keyboard).ok());
    ASSERT_EQ(::chmod(QFile::encodeName(qxk).constData(), 0444), 0);
    const QByteArray before = testsupport::fileBytes(qxk);
    keyboard.Records[0].SourceKeys[0] = 0x02;
    const auto saved = WriteRecordFile(qxk, keyboard);
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.message().contains(QStringLiteral("write-protected"))) << saved.message().toStdString();
    EXPECT_EQ(testsupport::fileBytes(qxk), before);
}

} // namespace
