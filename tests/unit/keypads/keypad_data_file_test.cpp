/*
 * Exercises saving and loading keypad maps as .QXN files through WriteRecordFile and
 * ReadRecordFile. A save writes exactly the encoded block bytes, and a load takes the first 938
 * bytes of the file. A load refuses short files, counts above 22, missing paths and directories,
 * with a message naming the file. Failed saves must leave nothing new and must not disturb what
 * already sits at the path.
 */
#include "keypad_test_blocks.h"
#include "keypads/keypad_reprogram_block.h"
#include "platform/byte_order.h"

#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray fileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeContent(const QString& path, const QByteArray& content) {
    QFile file(path);
    // Succeeds only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray imageBytes(const KeypadReprogramBlock& block) {
    const KeypadBlockImage image = block.encode();
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

KeypadReprogramBlock someMap(KeypadKind kind) {
    // Layout, a reserved byte and a target byte are set besides the keys, so a round trip must
    // carry fields other than source keys.
    KeypadReprogramBlock block = blockWithKeys(kind, {0, 10, 21});
    block.Layout = 2;
    block.Records[1].Reserved = 0x7E;
    block.Records[20].Target[3] = 0x42; // past the records in use, kept all the same
    return block;
}

TEST(KeypadDataFile, RoundTripByteForByte) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (KeypadKind kind : {KeypadKind::BleNumPad, KeypadKind::NumPad}) {
        const QString path = folder.filePath(QStringLiteral("map%1.QXN").arg(static_cast<int>(kind)));
        const KeypadReprogramBlock block = someMap(kind);

        ASSERT_TRUE(WriteRecordFile(path, block));
        EXPECT_EQ(fileContent(path), imageBytes(block));
        const auto read = ReadRecordFile<KEYPAD_NUMPAD_RECORD_LAYOUT>(path);
        ASSERT_TRUE(read) << read.message().toStdString();
        EXPECT_EQ(read.value(), block);
    }
}

TEST(KeypadDataFile, SavingBeforeAnyLoadWritesZeros) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("NumPad.QXN"));
    ASSERT_TRUE(WriteRecordFile(path, KeypadReprogramBlock{}));
    // A default-constructed block encodes to 938 zero bytes, with no magic.
    EXPECT_EQ(fileContent(path), QByteArray(938, '\0'));
}

struct ReaderCase {
    const char* name;
    QByteArray content;
    RecordFileProblem problem;
};

// Writes the count little-endian into bytes 12 and 13, so 2048 gives 0x00 then 0x08.
QByteArray withCount(QByteArray content, WORD count) {
    content[12] = static_cast<char>(count & 0xFF);
    content[13] = static_cast<char>(count >> 8);
    return content;
}

const QByteArray kBleMap = imageBytes(someMap(KeypadKind::BleNumPad));
const QByteArray kNumPadMap = imageBytes(someMap(KeypadKind::NumPad));

class KeypadDataFileReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(KeypadDataFileReader, TakesTheFirstKeyMapOrNothing) {
    const ReaderCase& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("in.QXN"));
    ASSERT_TRUE(writeContent(path, c.content));

    const auto read = ReadRecordFile<KEYPAD_NUMPAD_RECORD_LAYOUT>(path);
    EXPECT_EQ(ProblemOf(read), c.problem);
    if (c.problem != RecordFileProblem::None) {
        EXPECT_FALSE(read);
        // A failed read must quote the file name. A good read must equal the first 938 bytes, so a
        // longer file is cut rather than refused.
        EXPECT_TRUE(read.message().contains(QStringLiteral("\"in.QXN\""))) << read.message().toStdString();
        return;
    }
    EXPECT_TRUE(read.message().isEmpty());
    EXPECT_EQ(imageBytes(read.value()), c.content.first(938));
}

// A BLE map loads through the NumPad reader unchanged. A count of 23, or 2048 in a file of 938 +
// 2375 = 3313 bytes, is refused as too many records whatever the length.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeypadDataFileReader,
    ::testing::Values(ReaderCase{"Exact", kNumPadMap, RecordFileProblem::None},
                      ReaderCase{"CrossPage", kBleMap, RecordFileProblem::None},
                      ReaderCase{"LongerFileIsCut", kBleMap + QByteArray(3313 - 938, '\x5A'),
                                 RecordFileProblem::None},
                      ReaderCase{"FullCount", withCount(kNumPadMap, 22), RecordFileProblem::None},
                      ReaderCase{"Empty", QByteArray(), RecordFileProblem::WrongSize},
                      ReaderCase{"OneByteShort", kNumPadMap.first(937), RecordFileProblem::WrongSize},
                      ReaderCase{"Count23", withCount(kNumPadMap, 23), RecordFileProblem::TooManyRecords},
                      ReaderCase{"Count2048InALongFile", withCount(kBleMap, 2048) + QByteArray(2375, '\0'),
                                 RecordFileProblem::TooManyRecords}),
    [](const auto& row) { return std::string(row.param.name); });

// A BLE map read through the NumPad reader keeps its own magic until stamped. Stamping makes it a
// valid NumPad map and changes nothing after the 11-byte magic.
TEST(KeypadDataFile, CrossPageFileKeepsItsMagicUntilStamped) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ble.QXN"));
    ASSERT_TRUE(writeContent(path, kBleMap));
    auto read = ReadRecordFile<KEYPAD_NUMPAD_RECORD_LAYOUT>(path);
    ASSERT_TRUE(read);
    EXPECT_TRUE(hasKeypadMagic(read.value(), KeypadKind::BleNumPad));
    stampKeypadMagic(read.value(), KeypadKind::NumPad);
    EXPECT_TRUE(isValidKeyMap(read.value(), KeypadKind::NumPad));
    EXPECT_EQ(imageBytes(read.value()).mid(11), kBleMap.mid(11));
}

// A missing file reports CannotOpen. A directory path is refused too, and both carry a message.
TEST(KeypadDataFile, UnreadablePlacesAreRefused) {
    QTemporaryDir folder;
    const auto missing =
        ReadRecordFile<KEYPAD_NUMPAD_RECORD_LAYOUT>(folder.filePath(QStringLiteral("none.QXN")));
    EXPECT_EQ(ProblemOf(missing), RecordFileProblem::CannotOpen);
    EXPECT_FALSE(missing.message().isEmpty());

    const auto directory = ReadRecordFile<KEYPAD_NUMPAD_RECORD_LAYOUT>(folder.path());
    EXPECT_FALSE(directory);
    EXPECT_FALSE(directory.message().isEmpty());
}

// The parent folder does not exist, so the save fails with CannotWrite. The temporary folder must
// stay empty, with no partial or temporary file left.
TEST(KeypadDataFile, FailedSaveLeavesNoFileBehind) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing/map.QXN"));
    const auto written = WriteRecordFile(path, someMap(KeypadKind::NumPad));
    EXPECT_EQ(ProblemOf(written), RecordFileProblem::CannotWrite);
    EXPECT_FALSE(written.message().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// A directory already sits at the target path. The save must fail and leave that directory and its
// contents as they were.
TEST(KeypadDataFile, SaveOverADirectoryKeepsIt) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("taken.QXN"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.QXN")));
    ASSERT_TRUE(writeContent(folder.filePath(QStringLiteral("taken.QXN/inside")), "kept"));

    const auto written = WriteRecordFile(path, someMap(KeypadKind::BleNumPad));
    EXPECT_FALSE(written);
    EXPECT_EQ(fileContent(folder.filePath(QStringLiteral("taken.QXN/inside"))), QByteArray("kept"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("taken.QXN")});
}

} // namespace
