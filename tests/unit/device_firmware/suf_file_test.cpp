/*
 * Tests firmware update files: the header checks and fields, the body unscrambling and the table
 * it uses from the settings, and how CDeviceUpdate and the shared firmwareLoader load, check and
 * clear a file. sufFile builds a file of filler bytes with a family tag, a product ID and a vendor
 * ID in its header. LoadedFile points the user settings at a temporary folder, writes files there,
 * and unloads the shared loader after each test. The last test runs every reader on oversized
 * files and on files of odd kinds and checks that none of them takes the file.
 */
#include "device/device_update.h"
#include "device/firmware_loader.h"
#include "device/ldrom_images.h"
#include "device/suf_file.h"
#include "support/odd_files.h"

#include <functional>
#include <numeric>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fills the file with 0x5C and, when it has at least 20 bytes, writes the tag at the start and the
// product and vendor IDs low byte first at their offsets; shorter files are filler only.
std::vector<BYTE> sufFile(std::size_t size, const SufTag& tag = SufFamilyTags[SUF_COMPARED_TAG],
                          WORD vid = HID_VID, WORD pid = PID_HARVEX) {
    std::vector<BYTE> file(size, 0x5C);
    if (size >= 20) {
        std::copy(tag.begin(), tag.end(), file.begin());
        file[SUF_PRODUCT_ID_OFFSET] = static_cast<BYTE>(pid);
        file[SUF_PRODUCT_ID_OFFSET + 1] = static_cast<BYTE>(pid >> 8);
        file[SUF_VENDOR_ID_OFFSET] = static_cast<BYTE>(vid);
        file[SUF_VENDOR_ID_OFFSET + 1] = static_cast<BYTE>(vid >> 8);
    }
    return file;
}

TEST(SufFile, ChecksAsTheyGoIntoADevice) {
    struct Case {
        const char* what;
        std::size_t size;
        SufTag tag;
        bool compareTag;
        SufProblem expected;
    };
    const SufTag right = SufFamilyTags[SUF_COMPARED_TAG];
    const SufTag other = SufFamilyTags[0];
    // The body may be 1 to APROM_MAX_SIZE bytes; 100 bytes is shorter than the header, since a
    // header alone is reported as EmptyBody, not TooShort. Size is judged even when the tag is not
    // compared.
    const Case cases[] = {
        {"largest body", SUF_HEADER_SIZE + APROM_MAX_SIZE, right, true, SufProblem::None},
        {"one byte more", SUF_HEADER_SIZE + APROM_MAX_SIZE + 1, right, true, SufProblem::TooLarge},
        {"100 bytes", 100, right, true, SufProblem::TooShort},
        {"empty file", 0, right, true, SufProblem::TooShort},
        {"header only", SUF_HEADER_SIZE, right, true, SufProblem::EmptyBody},
        {"one body byte", SUF_HEADER_SIZE + 1, right, true, SufProblem::None},
        {"another family's tag", 1000, other, true, SufProblem::WrongTag},
        {"tag not compared", 1000, other, false, SufProblem::None},
        {"size still checked without tag", SUF_HEADER_SIZE, other, false, SufProblem::EmptyBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checkSufFile(sufFile(c.size, c.tag), c.compareTag), c.expected);
        // A problem has text exactly when it is not None.
        EXPECT_EQ(sufProblemText(c.expected).isEmpty(), c.expected == SufProblem::None);
    }
    const SufHeader header = parseSufHeader(sufFile(600, right, 0x1234, 0xABCD));
    EXPECT_EQ(header.vendorId, 0x1234);
    EXPECT_EQ(header.productId, 0xABCD);
    // deviceId puts the product ID in the high half and the vendor ID in the low half: 0xABCD <<
    // 16 | 0x1234.
    EXPECT_EQ(header.deviceId(), 0xABCD1234u);
}

TEST(SufFile, UnscramblingTwiceGivesTheStoredBytes) {
    std::vector<BYTE> body(1000);
    std::iota(body.begin(), body.end(), BYTE{7});
    const std::vector<BYTE> stored = body;
    // Unscrambling is its own inverse: once changes the bytes, twice restores them, so tests can
    // make scrambled bodies with the same call.
    unscrambleSufBody(body, kDefaultSufScrambleTable);
    EXPECT_NE(body, stored);
    unscrambleSufBody(body, kDefaultSufScrambleTable);
    EXPECT_EQ(body, stored);
}

TEST(SufFile, BlockNumberAndPositionAreMixedIn) {
    std::vector<BYTE> body(1000, 0);
    // With an all-zero table only position and block number show: byte = (position within a
    // 512-byte block) XOR block number.
    const SufScrambleTable table{};
    unscrambleSufBody(body, table);
    EXPECT_EQ(body[0], 0);
    EXPECT_EQ(body[5], 5);
    EXPECT_EQ(body[300], 300 & 0xFF);
    // The second, shorter block: block number 1 and its own positions.
    EXPECT_EQ(body[512], 1);
    // Position 487 in block 1: 487 & 0xFF = 231, XOR 1 = 230; the 1000-byte body leaves block 1
    // with 488 bytes.
    EXPECT_EQ(body[512 + 487], (487 & 0xFF) ^ 1);
}

TEST(SufFile, ScrambleTableComesFromTheSettings) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Settings are read from the empty temporary folder, so no table is set and the default is
    // used.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    EXPECT_EQ(sufScrambleTable(), kDefaultSufScrambleTable);
    {
        QSettings settings(QStringLiteral("TOLVARN"), QStringLiteral("TolvarnControlCenter"));
        // Sixteen bytes in hex; the upper-case F in the last pair shows that case does not matter.
        settings.setValue(QStringLiteral("Firmware/SufScrambleTable"), "000102030405060708090a0b0c0d0e0F");
    }
    const SufScrambleTable expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(sufScrambleTable(), expected);
    {
        QSettings settings(QStringLiteral("TOLVARN"), QStringLiteral("TolvarnControlCenter"));
        settings.setValue(QStringLiteral("Firmware/SufScrambleTable"), "not a table");
    }
    // A value that does not parse falls back to the default instead of failing.
    EXPECT_EQ(sufScrambleTable(), kDefaultSufScrambleTable);
    // Fifteen bytes are too few, and a non-hex digit is refused.
    EXPECT_FALSE(parseSufScrambleTable("000102030405060708090a0b0c0d0e").has_value());
    EXPECT_FALSE(parseSufScrambleTable("000102030405060708090a0b0c0d0e0g").has_value());
}

// Points user settings at a temporary folder of its own for each test and unloads the shared
// firmwareLoader afterwards, so no file loaded by one test reaches the next.
class LoadedFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }
    void TearDown() override { firmwareLoader().Unload(); }

    // Writes the bytes to name inside the temporary folder and returns the path; a failed open
    // fails the test, but the path is still returned.
    QString write(const std::vector<BYTE>& bytes, const QString& name = "fw.suf") {
        const QString path = QDir(m_folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    QTemporaryDir m_folder;
    CDeviceUpdate m_device;
};

TEST_F(LoadedFile, AFailedLoadLeavesNoFileLoaded) {
    // A successful read keeps the whole 1000-byte file, header included, and takes the vendor and
    // product IDs from the header.
    ASSERT_TRUE(m_device.ReadFirmwareFile(write(sufFile(1000)), true));
    EXPECT_EQ(firmwareLoader().APRomSize(), 1000u);
    EXPECT_EQ(m_device.m_usFileVID, HID_VID);
    EXPECT_EQ(m_device.m_usFilePID, PID_HARVEX);

    struct Case {
        const char* what;
        QString path;
    };
    const Case cases[] = {
        {"missing file", QDir(m_folder.path()).filePath("none.suf")},
        {"short file", write(sufFile(100), "short.suf")},
        {"wrong tag", write(sufFile(1000, SufFamilyTags[1]), "tag.suf")},
        {"too large", write(sufFile(SUF_MAX_FILE_SIZE + 1), "large.suf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a loaded file, so the failing read must be the one that clears it.
        ASSERT_TRUE(m_device.ReadFirmwareFile(write(sufFile(1000)), true));
        const FirmwareStep step = m_device.ReadFirmwareFile(c.path, true);
        EXPECT_FALSE(step.ok());
        EXPECT_FALSE(step.message().isEmpty());
        // After any failure nothing remains loaded and the file's vendor ID is reset to 0.
        EXPECT_EQ(firmwareLoader().APRomSize(), 0u);
        EXPECT_EQ(m_device.m_usFileVID, 0);
    }
}

TEST_F(LoadedFile, DecFirmwareComparesTagAndIdsOnlyWhenAsked) {
    struct Case {
        const char* what;
        SufTag tag;
        DeviceId target;
        bool check;
        bool accepted;
    };
    const DeviceId harvex = makeDeviceId(HID_VID, PID_HARVEX);
    const Case cases[] = {
        {"all fit", SufFamilyTags[SUF_COMPARED_TAG], harvex, true, true},
        {"other vendor", SufFamilyTags[SUF_COMPARED_TAG], makeDeviceId(0x1C6D, PID_HARVEX), true, false},
        {"other product", SufFamilyTags[SUF_COMPARED_TAG], makeDeviceId(HID_VID, PID_JOSTREL), true, false},
        {"other tag", SufFamilyTags[2], harvex, true, false},
        {"nothing compared", SufFamilyTags[2], makeDeviceId(1, 2), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A 700-byte body: counting bytes put through unscrambleSufBody, which scrambles them
        // because the call is its own inverse.
        std::vector<BYTE> file = sufFile(SUF_HEADER_SIZE + 700, c.tag);
        std::vector<BYTE> image(700);
        std::iota(image.begin(), image.end(), BYTE{0});
        std::vector<BYTE> scrambled = image;
        unscrambleSufBody(scrambled, kDefaultSufScrambleTable);
        std::copy(scrambled.begin(), scrambled.end(), file.begin() + SUF_HEADER_SIZE);
        // With false the read does not compare the tag, which leaves the comparison to
        // DecFirmware.
        ASSERT_TRUE(m_device.ReadFirmwareFile(write(file), false));
        m_device.SetTarget(c.target);
        // With check set, the tag, vendor and product must match the target; without it every file
        // is decoded.
        EXPECT_EQ(m_device.DecFirmware(c.check), c.accepted);
        if (c.accepted)
            EXPECT_EQ(firmwareLoader().APROMData, image);
        else
            EXPECT_EQ(firmwareLoader().APRomSize(), file.size()); // a refused file stays loaded
    }
}

// Every reader of a firmware file, given something that is no regular file or a file larger
// than it takes: refused at once, with nothing loaded and nothing grown.
TEST_F(LoadedFile, EveryFirmwareReaderRefusesOddAndOversizedFilesAtOnce) {
    // Boot-loader images are looked up in the folder this variable names; it points at the
    // temporary folder until it is set back at the end.
    const QByteArray ldromBefore = qgetenv("TOLVARN_LDROM_DIR");
    qputenv("TOLVARN_LDROM_DIR", QFile::encodeName(m_folder.path()));
    const LdromImageChoice ldrom = ldromImageForProduct(0x1000);
    struct Reader {
        const char* name;
        QString fileName;
        std::size_t largest;
        std::function<bool(const QString& path)> read; // true: something was taken
    };
    const Reader readers[] = {
        {"update file", QStringLiteral("fw.suf"), SUF_MAX_FILE_SIZE,
         [](const QString& path) { return readSufFile(path).ok(); }},
        {"device update", QStringLiteral("fw.suf"), SUF_MAX_FILE_SIZE,
         [this](const QString& path) {
             // A failing read that still left bytes in the loader counts as taken.
             return m_device.ReadFirmwareFile(path, false).ok() || firmwareLoader().APRomSize() != 0;
         }},
        {"boot-loader image", ldromImageFileName(ldrom.imageId), ldrom.size,
         [&ldrom](const QString& path) {
             const LdromImageLoad load = LoadLdromResource(ldrom);
             if (!load) {
                 // A failed load must name the file it tried.
                 EXPECT_EQ(load.context(), path);
             }
             // Any status but Unusable, or an image left in the loader, counts as taken.
             return ldromImageStatus(load) != LdromImageStatus::Unusable ||
                    !firmwareLoader().LdromImage.empty();
         }},
    };
    for (const Reader& reader : readers) {
        const QString path = QDir(m_folder.path()).filePath(reader.fileName);
        // A file of the largest size is taken: the refusals below are the reader's own.
        write(std::vector<BYTE>(reader.largest, 0x5C), reader.fileName);
        EXPECT_TRUE(reader.read(path)) << reader.name;
        firmwareLoader().Unload();
        // One byte over the largest size must be refused.
        write(std::vector<BYTE>(reader.largest + 1, 0x5C), reader.fileName);
        EXPECT_FALSE(reader.read(path)) << reader.name << " took a file larger than any";
        QFile::remove(path);
        for (const testsupport::OddFile& odd : testsupport::oddFiles()) {
            SCOPED_TRACE(std::string(reader.name) + " on a " + odd.name);
            ASSERT_TRUE(odd.make(path));
            bool taken = true;
            testsupport::runBounded(
                QStringLiteral("%1 on a %2").arg(QLatin1String(reader.name), QLatin1String(odd.name)),
                [&] { taken = reader.read(path); });
            EXPECT_FALSE(taken);
            // The reader must leave the path the kind it found, neither replacing nor growing it.
            EXPECT_EQ(testsupport::fileKindAt(path), odd.kind);
            QFile::remove(path);
            // Both removals are tried, so the path is cleared whichever kind was made.
            QDir(path).removeRecursively();
        }
    }
    // Sets the boot-loader folder variable back to the value read at the start.
    qputenv("TOLVARN_LDROM_DIR", ldromBefore);
}

} // namespace
