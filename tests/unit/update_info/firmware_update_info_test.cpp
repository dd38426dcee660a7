/*
 * Table-driven checks of the firmware update information parser. They cover how a version field
 * and a device-id field are read, and how FirmwareUpdateInfo::Parse turns a tab-separated file
 * into lines that Find looks up by product id. Each suite pairs raw input with its expected
 * result, and a PrintTo overload per case type makes gtest name a failing case by its field or
 * case name. The file cases also fix how many problems a file yields and which line number a match
 * reports.
 */
#include "device/firmware_update_info.h"

#include <optional>
#include <ostream>

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* field;
    std::optional<DWORD> version;
};

// Shows the field in quotes, so leading blanks and empty fields stay visible in test output.
void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << '"' << c.field << '"';
}

class InfoVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(InfoVersion, ReadsAsThePagesReadIt) {
    EXPECT_EQ(parseInfoVersion(QString::fromLatin1(GetParam().field)), GetParam().version);
}

// Parts pack into bytes as 0xMMmmpp: "1.2.10" gives 1, 2 and 10 = 0x0A. Keeping the low 8 bits,
// 300 = 0x12C becomes 0x2C, 256 becomes 0x00 and -1 becomes 0xFF. "v1.2.3" reads its first part as
// 0 because no digit comes before the "v".
INSTANTIATE_TEST_SUITE_P(Fields, InfoVersion,
                         ::testing::Values(VersionCase{"1.2.9", 0x010209}, VersionCase{"1.2.10", 0x01020A},
                                           // The middle part runs to the end when there is no second dot, and
                                           // the last part always follows the last dot.
                                           VersionCase{"1.2", 0x010202}, VersionCase{"1.23", 0x011717},
                                           VersionCase{"1.2.3.4", 0x010204},
                                           // Each part keeps its low 8 bits.
                                           VersionCase{"1.2.300", 0x01022C}, VersionCase{"1.256.0", 0x010000},
                                           VersionCase{"-1.0.0", 0xFF0000},
                                           VersionCase{"99999999999.1.1", 0xFF0101},
                                           // A part reads up to its first non-digit; none reads as 0.
                                           VersionCase{" 1. 2. 3", 0x010203},
                                           VersionCase{"1.2x.3 beta", 0x010203},
                                           VersionCase{"v1.2.3", 0x000203}, VersionCase{".", 0},
                                           // Without a dot it is no version.
                                           VersionCase{"123", std::nullopt}, VersionCase{"", std::nullopt}));

struct IdCase {
    const char* field;
    std::optional<DWORD> id;
};

void PrintTo(const IdCase& c, std::ostream* out) {
    *out << '"' << c.field << '"';
}

class InfoDeviceId : public ::testing::TestWithParam<IdCase> {};

TEST_P(InfoDeviceId, ReadsAsAnUnsignedHexadecimalNumber) {
    EXPECT_EQ(parseInfoDeviceId(QString::fromLatin1(GetParam().field)), GetParam().id);
}

// The id reads as hexadecimal with or without a 0x prefix, after leading blanks, and up to the
// first non-hex character. A value past 32 bits, a bare 0x, a sign or the absence of any hex digit
// gives no id.
INSTANTIATE_TEST_SUITE_P(Fields, InfoDeviceId,
                         ::testing::Values(IdCase{"1C6CE002", 0x1C6CE002}, IdCase{"0x1c6ce002", 0x1C6CE002},
                                           IdCase{" \tE002", 0xE002}, IdCase{"1C6CE002 rev2", 0x1C6CE002},
                                           IdCase{"0", 0}, IdCase{"FFFFFFFF", 0xFFFFFFFF},
                                           IdCase{"100000000", std::nullopt}, IdCase{"0x", std::nullopt},
                                           IdCase{"-1", std::nullopt}, IdCase{"Zephyk", std::nullopt},
                                           IdCase{"", std::nullopt}));

// One file case: productId is passed to Find, and when version is set, the line found must carry
// that version, fileName and lineNumber; problems is checked in every case.
struct FileCase {
    const char* name;
    QByteArray contents;
    WORD productId;
    std::optional<DWORD> version; // nullopt: no line for the product
    const char* fileName;
    int lineNumber;
    // The number of malformed lines Parse reports, checked whether or not Find succeeds.
    std::size_t problems;
};

// Names the case by its name field, since the contents may hold control characters and non-ASCII
// bytes.
void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class InfoFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(InfoFile, GivesThePageItsLine) {
    const FileCase& c = GetParam();
    const FirmwareUpdateInfo info = FirmwareUpdateInfo::Parse(c.contents);
    // Find returns a pointer to a parsed line, or null when no valid line has the product id.
    const FirmwareInfoLine* line = info.Find(c.productId);
    EXPECT_EQ(info.Problems().size(), c.problems);
    // A case without a version only asserts that nothing matched; fileName and lineNumber are not
    // looked at.
    if (!c.version) {
        EXPECT_EQ(line, nullptr);
        return;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->version, *c.version);
    EXPECT_EQ(line->fileName, QString::fromUtf8(c.fileName));
    EXPECT_EQ(line->lineNumber, c.lineNumber);
}

// Find compares only the low 16 bits of the id with the product id, so 0483E002 matches 0xE002. A
// malformed line adds one problem and the scan goes on, so a later valid line for the same product
// is still found, with its own line number.
INSTANTIATE_TEST_SUITE_P(
    Files, InfoFile,
    ::testing::Values(
        FileCase{"OneLine", "Zephyk\t1C6CE002\t1.2.9\tZephyk_129.suf\n", 0xE002, 0x010209, "Zephyk_129.suf",
                 1, 0},
        FileCase{"LastLineWithoutNewline", "a\t1C6CE000\t1.0.0\tm.suf\nb\t1C6CE002\t1.3.0\tz.suf", 0xE002,
                 0x010300, "z.suf", 2, 0},
        FileCase{"OtherProductOnly", "a\t1C6CE000\t1.0.0\tm.suf\n", 0xE002, std::nullopt, "", 0, 0},
        // Sorted order decides, case ignored: "a" comes before "B" although the file lists it
        // second and 'B' < 'a' in ASCII.
        FileCase{"TwoMatchingLinesFirstInSortedOrderWins",
                 "B old\t1C6CE002\t1.0.0\told.suf\na new\t1C6CE002\t2.0.0\tnew.suf\n", 0xE002, 0x020000,
                 "new.suf", 2, 0},
        FileCase{"OnlyTheProductIdIsCompared", "x\t0483E002\t1.2.3\tf.suf\n", 0xE002, 0x010203, "f.suf", 1,
                 0},
        FileCase{"EmptyFieldsArePassedOver", "x\t\t1C6CE002\t\t\t1.2.3\t\tf.suf\n", 0xE002, 0x010203, "f.suf",
                 1, 0},
        FileCase{"FieldsBetweenVersionAndNameAreNotRead", "x\t1C6CE002\t1.2.3\tnotes\t9.9.9\tf.suf\n", 0xE002,
                 0x010203, "f.suf", 1, 0},
        FileCase{"EmptyLinesAndCrLf", "\r\n\n  \r\nx\t1C6CE002\t1.2.3\tf.suf\r\n\r\n", 0xE002, 0x010203,
                 "f.suf", 4, 0},
        FileCase{"EmptyFile", "", 0xE002, std::nullopt, "", 0, 0},
        // Malformed lines are passed over and the scan goes on.
        FileCase{"NoTab", "1C6CE002 1.2.3 f.suf\n", 0xE002, std::nullopt, "", 0, 1},
        FileCase{"IdNotHexadecimal", "a\tZephyk\t1.2.3\tf.suf\nb\t1C6CE002\t1.2.4\tg.suf\n", 0xE002, 0x010204,
                 "g.suf", 2, 1},
        FileCase{"NoIdAtAll", "a\t\t\t\n", 0xE002, std::nullopt, "", 0, 1},
        FileCase{"VersionWithoutDot", "a\t1C6CE002\t123\tf.suf\n", 0xE002, std::nullopt, "", 0, 1},
        FileCase{"NoVersion", "a\t1C6CE002\t\t\n", 0xE002, std::nullopt, "", 0, 1},
        FileCase{"NoFileNameAfterTheVersion", "a\t1C6CE002\t1.2.3\n", 0xE002, std::nullopt, "", 0, 1},
        FileCase{"EmptyFileName", "a\t1C6CE002\t1.2.3\t\n", 0xE002, std::nullopt, "", 0, 1},
        // A name that would lead out of the folder is refused; a later good line still counts.
        FileCase{"ParentFolder", "a\t1C6CE002\t1.2.3\t../../.bashrc\nb\t1C6CE002\t1.2.4\tg.suf\n", 0xE002,
                 0x010204, "g.suf", 2, 1},
        FileCase{"Slash", "a\t1C6CE002\t1.2.3\tfw/x.suf\n", 0xE002, std::nullopt, "", 0, 1},
        FileCase{"Backslash", "a\t1C6CE002\t1.2.3\t..\\x.suf\n", 0xE002, std::nullopt, "", 0, 1},
        FileCase{"DriveLetter", "a\t1C6CE002\t1.2.3\tC:x.suf\n", 0xE002, std::nullopt, "", 0, 1},
        FileCase{"ControlCharacter", QByteArray("a\t1C6CE002\t1.2.3\tx\x01y.suf\n"), 0xE002, std::nullopt, "",
                 0, 1},
        // Code page 949: a Korean first field and file name.
        FileCase{"KoreanText", "\xC7\xD1\xB1\xDB\t1C6CE002\t1.2.3\t\xC7\xD1.suf\n", 0xE002, 0x010203,
                 "\xED\x95\x9C.suf", 1, 0}));

// A problem keeps its line number in the file and a reason text. The malformed line is left out of
// Lines(), and productId() of the remaining id 1C6CE000 is its low 16 bits, 0xE000.
TEST(InfoFileProblems, NameTheLinesInTheFile) {
    const FirmwareUpdateInfo info =
        FirmwareUpdateInfo::Parse("good\t1C6CE000\t1.0.0\tm.suf\nbad\t1C6CE002\t1.2.3\ta/b.suf\n");
    ASSERT_EQ(info.Problems().size(), 1u);
    EXPECT_EQ(info.Problems()[0].lineNumber, 2);
    EXPECT_TRUE(info.Problems()[0].reason.contains(QStringLiteral("bare")));
    ASSERT_EQ(info.Lines().size(), 1u);
    EXPECT_EQ(info.Lines()[0].productId(), 0xE000);
}

} // namespace
