/*
 * Tests saving and opening .QXK key-map files. WriteRecordFile stores a FullReprogramBlock as
 * exactly its encoded image. ReadRecordFile<FULL_RECORD_LAYOUT> decodes such a file, or refuses it
 * with a message that names the file, gives the reason and ends with "Nothing was changed.". A
 * failed save must leave an existing file untouched. The fixture gives each test a fresh temporary
 * folder plus raw QFile helpers, so files can be planted and inspected without going through the
 * code under test. The dialog helpers decide the starting folder and the proposed name for open
 * and save.
 */
#include "keyboards/full_key_positions.h"
#include "keyboards/qxk_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class QxkFile : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(m_folder.path()).filePath(name); }

    // Writes the bytes as they are, so a test can plant files the writer never produces. A failed
    // ASSERT here returns only from this helper, not from the test.
    void writeRaw(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    // An unreadable or missing file reads as an empty array, which differs from any non-empty
    // expected content.
    static QByteArray readRaw(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The expected file content is the block's encoded image, copied byte for byte into a
    // QByteArray.
    static QByteArray bytesOf(const FullReprogramBlock& block) {
        const FullReprogramImage image = block.encode();
        return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
    }

    // A block with the given count whose every byte is in use, 0x0D, 0x0A and 0x1A among them.
    static FullReprogramBlock busyBlock(WORD count) {
        // Every slot is filled, not only the first count, so a round trip also checks that slots
        // past the count survive. Odd slots take the Fn layer, and Reserved cycles through 0x0D +
        // i % 14, from 0x0D up to 0x1A.
        FullReprogramBlock block = EmptyReprogramBlock();
        block.Count = count;
        for (std::size_t i = 0; i < block.Records.size(); ++i) {
            FullRemapRecord& record = block.Records[i];
            record.SourceKeys = SourceKeysOf(static_cast<int>(i), i % 2 == 1);
            for (std::size_t b = 0; b < record.Target.size(); ++b)
                record.Target[b] = static_cast<BYTE>(i + b);
            record.Reserved = static_cast<BYTE>(0x0D + i % 14);
        }
        block.Records[3].Target[0] = 0x0D;
        block.Records[3].Target[1] = 0x0A;
        block.Records[3].Target[2] = 0x1A;
        return block;
    }

    QTemporaryDir m_folder;
};

// A count of 110 is the largest one accepted. The file must equal the encoded image, and reading
// it back must give an equal block.
TEST_F(QxkFile, SavedAndOpenedAgainByteForByte) {
    const FullReprogramBlock block = busyBlock(110);
    const QString file = path(QStringLiteral("Zephyk.QXK"));
    const auto written = WriteRecordFile(file, block);
    ASSERT_TRUE(written.ok()) << written.message().toStdString();
    EXPECT_EQ(readRaw(file), bytesOf(block));

    const auto read = ReadRecordFile<FULL_RECORD_LAYOUT>(file);
    ASSERT_TRUE(read.ok()) << read.message().toStdString();
    EXPECT_EQ(read.value(), block);
}

// The magic fills bytes 0 to 10 and the count is little-endian at bytes 11 and 12. Setting byte 11
// to 111 leaves the high byte at 0 from busyBlock(2), giving 111. Both bytes at 0xFF give 65535,
// and byte 10 set to '2' spoils the magic. The correct size is 4193 bytes.
TEST_F(QxkFile, InvalidFilesAreRefusedWithAReason) {
    const QByteArray good = bytesOf(busyBlock(2));
    QByteArray count111 = good;
    count111[11] = 111;
    QByteArray countFFFF = good;
    countFFFF[11] = '\xFF';
    countFFFF[12] = '\xFF';
    QByteArray otherMagic = good;
    otherMagic[10] = '2';
    // Every refusal says why, a file of the right size as well as one of the wrong size.
    struct Case {
        const char* what;
        QByteArray content;
        const char* says;
    };
    const Case cases[] = {
        {"111 records", count111, "names 111 remapped keys"},
        {"65535 records", countFFFF, "names 65535 remapped keys"},
        {"another magic", otherMagic, "4193 bytes do not begin with \"REPROGRAM00\""},
        {"no magic at all", QByteArray(static_cast<qsizetype>(FULL_REPROGRAM_BLOCK_SIZE), '\0'),
         "4193 bytes do not begin with \"REPROGRAM00\""},
        {"one byte short", good.left(good.size() - 1), "holds 4192 bytes"},
        {"one byte long", good + QByteArray(1, '\0'), "holds more than 4193 bytes"},
        {"empty", QByteArray(), "holds 0 bytes"},
    };
    // Every case overwrites the same bad.QXK, so each message must name that file, state its own
    // reason and end with the fixed closing sentence.
    for (const Case& c : cases) {
        const QString file = path(QStringLiteral("bad.QXK"));
        writeRaw(file, c.content);
        const auto read = ReadRecordFile<FULL_RECORD_LAYOUT>(file);
        EXPECT_FALSE(read.ok()) << c.what;
        EXPECT_TRUE(read.message().contains(QStringLiteral("bad.QXK"))) << c.what;
        EXPECT_TRUE(read.message().contains(QString::fromUtf8(c.says)))
            << c.what << ": " << read.message().toStdString();
        EXPECT_TRUE(read.message().endsWith(QStringLiteral("Nothing was changed."))) << c.what;
    }
}

TEST_F(QxkFile, AMissingFileIsRefused) {
    const auto read = ReadRecordFile<FULL_RECORD_LAYOUT>(path(QStringLiteral("absent.QXK")));
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(read.message().isEmpty());
}

// Saving a value-initialised block gives a file that reads back as EmptyReprogramBlock(). Reading
// requires the magic, so the written file carries it.
TEST_F(QxkFile, ABlockNeverReadFromAKeyboardIsSavedWithItsMagic) {
    const QString file = path(QStringLiteral("new.QXK"));
    ASSERT_TRUE(WriteRecordFile(file, FullReprogramBlock{}).ok());
    const auto read = ReadRecordFile<FULL_RECORD_LAYOUT>(file);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), EmptyReprogramBlock());
}

// The earlier file is planted raw. The two failed saves target other paths, and the final check
// confirms that neither touched the earlier file.
TEST_F(QxkFile, AFailedSaveSaysWhyAndKeepsTheEarlierFile) {
    const QString file = path(QStringLiteral("kept.QXK"));
    const QByteArray earlier = bytesOf(busyBlock(1));
    writeRaw(file, earlier);

    // A file in a folder that does not exist cannot be created, and the refusal names the file it
    // tried to write.
    const auto intoMissingFolder = WriteRecordFile(path(QStringLiteral("missing/inner.QXK")), busyBlock(5));
    EXPECT_FALSE(intoMissingFolder.ok());
    EXPECT_TRUE(intoMissingFolder.message().contains(QStringLiteral("inner.QXK")));

    // A folder in the file's place cannot be replaced by the finished file.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.QXK")));
    const auto ontoFolder = WriteRecordFile(path(QStringLiteral("folder.QXK")), busyBlock(5));
    EXPECT_FALSE(ontoFolder.ok());
    EXPECT_FALSE(ontoFolder.message().isEmpty());

    EXPECT_EQ(readRaw(file), earlier);
}

// Opening always starts in the data folder, with its trailing slash dropped. It proposes the last
// saved file's name, or else the default name of the page's files. Saving starts in the folder of
// the last saved file.
TEST(QxkDialogStart, FoldersAndProposedNames) {
    struct Case {
        const char* what;
        bool save;
        QString lastSaved;
        QxkPageFiles files;
        QString folder;
        QString fileName;
    };
    const QString data = QStringLiteral("/home/u/Documents/Tolvarn/");
    const Case cases[] = {
        {"open, nothing saved yet", false, {}, ZephykDataFiles, "/home/u/Documents/Tolvarn", "Zephyk.QXK"},
        {"save, nothing saved yet", true, {}, MarrowinDataFiles, "/home/u/Documents/Tolvarn", "Marrowin.QXK"},
        {"open starts in the data folder whatever was saved", false, "/tmp/maps/Mine.QXK", ZephykDataFiles,
         "/home/u/Documents/Tolvarn", "Mine.QXK"},
        {"save starts where it saved last", true, "/tmp/maps/Mine.QXK", ZephykDataFiles, "/tmp/maps",
         "Mine.QXK"},
    };
    for (const Case& c : cases) {
        const DataFileDialogStart start = c.save ? QxkSaveDialogStart(c.lastSaved, data, c.files)
                                                 : QxkOpenDialogStart(c.lastSaved, data, c.files);
        EXPECT_EQ(start.folder, c.folder) << c.what;
        EXPECT_EQ(start.fileName, c.fileName) << c.what;
    }
    // The filter text joins the page's data-file title with its extension pattern.
    EXPECT_EQ(QxkFileFilter(ZephykDataFiles), QStringLiteral("Zephyk Data file (*.QXK)"));
}

} // namespace
