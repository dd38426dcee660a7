/*
 * Checks reading and writing split keyboard layer data files and the start settings of the open
 * and save dialogs. WriteRecordFile stores the encoded block, and ReadRecordFile gives back the
 * block or a message naming the file and a RecordFileProblem, with size checked first, then the
 * magic, then the record count. A failed save must leave an earlier file as it was and leave no
 * other files behind. DataFileDialogStartFrom picks the dialog's folder and file name from a
 * stored path or from a default.
 */
#include "devicepage/data_file_dialog.h"
#include "keyboards/split_data_file.h"
#include "split_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SplitDataFile : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    void writeBytes(const QString& file, const QByteArray& bytes) const {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // write returns the number of bytes written; anything short of the whole array fails the
        // test.
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    QByteArray readBytes(const QString& file) const {
        QFile in(file);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
        // return void.
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }
};

QByteArray bytesOf(const SplitReprogramImage& image) {
    // A byte-for-byte copy of the encoded image, so a file's contents can be compared with it or
    // written raw.
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

// A layer as read from a keyboard: records, Reserved bytes and bytes a text-mode copy would
// change.
SplitReprogramBlock someLayer() {
    SplitReprogramBlock block;
    SetReprogramMagic(block);
    block.Count = 3;
    // The last argument of recordOf sets the Reserved byte, here to the CR, LF and Ctrl-Z values a
    // text-mode copy would change.
    block.Records[0] = recordOf(50, false, {K(21)}, 0x0D);
    block.Records[1] = recordOf(50, true, {SPLIT_FN_BIT, K(27)}, 0x0A);
    block.Records[2] = recordOf(90, false, {K(63), K(86)}, 0x1A);
    block.Records[3].SourceKeys.fill(0x0D); // stale bytes after the records
    block.Records[99].Reserved = 0x0A;
    return block;
}

TEST_F(SplitDataFile, RoundTripByteForByte) {
    const SplitReprogramBlock block = someLayer();
    const QString file = path("layer.QXD");
    ASSERT_TRUE(WriteRecordFile(file, block).ok());
    // The file must be exactly the encoded block, with no line-ending or end-of-file changes.
    EXPECT_EQ(readBytes(file), bytesOf(block.encode()));
    const auto read = ReadRecordFile<SPLIT_RECORD_LAYOUT>(file);
    ASSERT_TRUE(read.ok()) << read.message().toStdString();
    EXPECT_EQ(ProblemOf(read), RecordFileProblem::None);
    EXPECT_EQ(read.value(), block);
}

TEST_F(SplitDataFile, EverySavedLayerOpensAgain) {
    struct Case {
        const char* name;
        SplitReprogramBlock block;
        WORD countInFile;
    };
    SplitReprogramBlock erased = SplitReprogramBlock::decode(SplitReprogramImage{});
    SplitReprogramImage ones{};
    ones.fill(0xFF);
    // Each of these blocks has either no magic or a count that is not accepted. A saved file must
    // still open: it gets the magic and a count of 0, while every record is kept as it was.
    const Case cases[] = {
        {"a page not read yet: all zero", erased, 0},
        {"an erased keyboard layer: count 65535, no magic", SplitReprogramBlock::decode(ones), 0},
        {"a count of 101 shows no records",
         [] {
             SplitReprogramBlock b = someLayer();
             b.Count = 101;
             return b;
         }(),
         0},
    };
    for (const Case& c : cases) {
        const QString file = path("saved.QXD");
        ASSERT_TRUE(WriteRecordFile(file, c.block).ok()) << c.name;
        const auto read = ReadRecordFile<SPLIT_RECORD_LAYOUT>(file);
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.message().toStdString();
        EXPECT_TRUE(HasReprogramMagic(read.value())) << c.name;
        EXPECT_EQ(read.value().Count, c.countInFile) << c.name;
        EXPECT_EQ(read.value().Records, c.block.Records) << c.name;
    }
}

TEST_F(SplitDataFile, RefusedFilesGiveNoBlockAndSayWhy) {
    const QByteArray good = bytesOf(someLayer().encode());
    QByteArray keyboardMagic = good;
    keyboardMagic[10] = '0';
    QByteArray tooMany = good;
    // The count is stored low byte first, so byte 11 set to 101 means 101 records; below, bytes 11
    // and 12 set to 0 and 1 give 0x0100 = 256.
    tooMany[11] = 101;
    QByteArray farTooMany = good;
    farTooMany[11] = 0;
    farTooMany[12] = 1; // 256
    struct Case {
        const char* name;
        QByteArray bytes;
        RecordFileProblem status;
        const char* says;
    };
    // Size is checked before anything else, so a file of any other length reports WrongSize; 3313
    // + 687 gives the 4000-byte case.
    const Case cases[] = {
        {"empty", QByteArray(), RecordFileProblem::WrongSize, "0 bytes"},
        {"one byte short", good.left(3312), RecordFileProblem::WrongSize, "3312 bytes"},
        {"4000 bytes", good + QByteArray(687, '\0'), RecordFileProblem::WrongSize, "more than 3313 bytes"},
        {"the keyboards' magic", keyboardMagic, RecordFileProblem::NoMagic,
         "3313 bytes do not begin with \"REPROGRAM01\", the mark of a split keyboard data file"},
        {"no magic at all", QByteArray(3313, '\0'), RecordFileProblem::NoMagic,
         "3313 bytes do not begin with \"REPROGRAM01\""},
        {"101 records", tooMany, RecordFileProblem::TooManyRecords, "101 key assignments"},
        {"256 records", farTooMany, RecordFileProblem::TooManyRecords, "256 key assignments"},
    };
    for (const Case& c : cases) {
        const QString file = path("refused.QXD");
        writeBytes(file, c.bytes);
        const auto read = ReadRecordFile<SPLIT_RECORD_LAYOUT>(file);
        EXPECT_EQ(ProblemOf(read), c.status) << c.name;
        EXPECT_FALSE(read.ok()) << c.name;
        // The message names the file in quotes, along with the case's reason.
        EXPECT_TRUE(read.message().contains(QStringLiteral("\"refused.QXD\""))) << c.name;
        EXPECT_TRUE(read.message().contains(QString::fromUtf8(c.says)))
            << c.name << ": " << read.message().toStdString();
    }
}

TEST_F(SplitDataFile, FilesThatCannotBeRead) {
    // A missing file and a folder both report CannotOpen.
    for (const QString& file : {path("missing.QXD"), dir.path()}) {
        const auto read = ReadRecordFile<SPLIT_RECORD_LAYOUT>(file);
        EXPECT_EQ(ProblemOf(read), RecordFileProblem::CannotOpen) << file.toStdString();
        EXPECT_FALSE(read.ok());
        EXPECT_FALSE(read.message().isEmpty());
    }
}

TEST_F(SplitDataFile, AFailedSaveKeepsTheEarlierFile) {
    const QString file = path("kept.QXD");
    ASSERT_TRUE(WriteRecordFile(file, someLayer()).ok());
    const QByteArray before = readBytes(file);

    const auto inMissingFolder = WriteRecordFile(path("no-such-folder/layer.QXD"), someLayer());
    EXPECT_FALSE(inMissingFolder.ok());
    EXPECT_TRUE(inMissingFolder.message().contains(QStringLiteral("layer.QXD")));

    // A folder where the file should be cannot be replaced.
    const QString folder = path("folder.QXD");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.QXD")));
    EXPECT_FALSE(WriteRecordFile(folder, someLayer()).ok());
    // The folder is still there after the failed save.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The first file is unchanged by either failed save.
    EXPECT_EQ(readBytes(file), before);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.QXD")});
}

TEST(SplitDataFileDialogs, StartFolderAndName) {
    struct Case {
        const char* name;
        QString profilePath;
        std::string_view defaultName;
        QString folder;
        QString fileName;
    };
    // The default folder's trailing slash is dropped; a stored path with a folder gives that
    // folder and its file name, while a bare name keeps the default folder.
    const Case cases[] = {
        {"no profile value, open", {}, QXD_OPEN_DEFAULT_NAME, "/home/u/Data", "Layer.QXD"},
        {"no profile value, save", {}, QXD_SAVE_DEFAULT_NAME, "/home/u/Data", "layer.QXD"},
        {"the last file", "/media/keys/game.QXD", QXD_SAVE_DEFAULT_NAME, "/media/keys", "game.QXD"},
        {"a bare name", "game.QXD", QXD_OPEN_DEFAULT_NAME, "/home/u/Data", "game.QXD"},
    };
    for (const Case& c : cases) {
        const DataFileDialogStart start =
            DataFileDialogStartFrom(c.profilePath, QStringLiteral("/home/u/Data/"), c.defaultName);
        EXPECT_EQ(start.folder, c.folder) << c.name;
        EXPECT_EQ(start.fileName, c.fileName) << c.name;
    }
    EXPECT_EQ(QxdOpenFilter(), QStringLiteral("TolvarnControlCenter Data file (*.QXD)"));
    EXPECT_EQ(QxdSaveFilter(), QStringLiteral("TolvarnControlCenterData file (*.QXD)"));
}

} // namespace
