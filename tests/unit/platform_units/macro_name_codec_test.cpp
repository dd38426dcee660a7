/*
 * Tests the codec for a macro's fixed-size name field. It covers which code page an interface
 * language picks, how encodeMacroName fills the zero-padded field of MACRO_NAME_BYTES bytes, and
 * how decodeMacroName reads one back. It also covers how fitMacroName and macroNameByteLength
 * predict what the field keeps. The round-trip suite ties these together: the decoded field must
 * equal the prefix of the input that fitMacroName returns. A last test checks that the codec
 * leaves the process's C locale unchanged.
 */
#include "platform/macro_name_codec.h"

#include <clocale>
#include <string>

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using platform::MacroNameCodePage;

// Copies the whole field, trailing zeros included, so the comparisons see every byte.
std::string fieldBytes(const platform::MacroNameField& field) {
    return std::string(field.begin(), field.end());
}

// Builds the expected field: shorter input is zero-filled up to MACRO_NAME_BYTES, and longer input
// would be truncated by the resize.
std::string padded(std::string bytes) {
    bytes.resize(platform::MACRO_NAME_BYTES, '\0');
    return bytes;
}

QString repeated(const char* utf8, int times) {
    return QString::fromUtf8(utf8).repeated(times);
}

struct CodePageCase {
    LANGID language;
    MacroNameCodePage codePage;
};

class CodePageChoice : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageChoice, FollowsTheInterfaceLanguage) {
    EXPECT_EQ(platform::macroNameCodePage(GetParam().language), GetParam().codePage) << GetParam().language;
}

// Several sublanguage ids of one primary language map to one code page, so 0x0804 and 0x1004 both
// give ChineseSimplified. The non-Chinese, non-Korean ids listed all give Western.
INSTANTIATE_TEST_SUITE_P(Table, CodePageChoice,
                         testing::Values(CodePageCase{0x0412, MacroNameCodePage::Korean},
                                         CodePageCase{0x0804, MacroNameCodePage::ChineseSimplified},
                                         CodePageCase{0x1004, MacroNameCodePage::ChineseSimplified},
                                         CodePageCase{0x0404, MacroNameCodePage::ChineseTraditional},
                                         CodePageCase{0x0C04, MacroNameCodePage::ChineseTraditional},
                                         CodePageCase{0x1404, MacroNameCodePage::ChineseTraditional},
                                         CodePageCase{0x0409, MacroNameCodePage::Western},
                                         CodePageCase{0x0809, MacroNameCodePage::Western},
                                         CodePageCase{0x041D, MacroNameCodePage::Western},
                                         CodePageCase{0x040C, MacroNameCodePage::Western}));

struct EncodeCase {
    QString name;
    MacroNameCodePage codePage;
    std::string field; // zero-padded to 20 bytes
    const char* what;
};

class MacroNameEncoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(MacroNameEncoding, FillsTheField) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(fieldBytes(platform::encodeMacroName(c.name, c.codePage)), padded(c.field)) << c.what;
}

// These rows cover the encoding rules. A character the code page lacks becomes one '?', and so
// does a surrogate pair, an unpaired surrogate or an embedded NUL, so no zero appears before the
// padding. A name longer than the field is cut with no terminator. A double-byte character that
// would straddle the last byte is dropped whole: "a" plus ten two-byte characters keeps 1 + 9*2 =
// 19 bytes and one zero.
INSTANTIATE_TEST_SUITE_P(
    Table, MacroNameEncoding,
    testing::Values(
        EncodeCase{"Macro1", MacroNameCodePage::Western, "Macro1", "ASCII"},
        EncodeCase{"", MacroNameCodePage::Korean, "", "empty name, all zero"},
        EncodeCase{QString::fromUtf8("Café €"), MacroNameCodePage::Western, "Caf\xE9 \x80",
                   "Western letters"},
        EncodeCase{QString::fromUtf8("한글"), MacroNameCodePage::Korean, "\xC7\xD1\xB1\xDB", "Korean"},
        EncodeCase{QString::fromUtf8("中文"), MacroNameCodePage::ChineseSimplified, "\xD6\xD0\xCE\xC4",
                   "GBK"},
        EncodeCase{QString::fromUtf8("中文"), MacroNameCodePage::ChineseTraditional, "\xA4\xA4\xA4\xE5",
                   "Big5"},
        EncodeCase{QString::fromUtf8("한A"), MacroNameCodePage::Western, "?A",
                   "a character the code page lacks"},
        EncodeCase{QString::fromUtf8("😀x"), MacroNameCodePage::Korean, "?x", "one mark for a surrogate pair"},
        EncodeCase{QString(QChar(0xD800)) + "x", MacroNameCodePage::Korean, "?x", "unpaired surrogate"},
        EncodeCase{QString("a") + QChar(0) + "b", MacroNameCodePage::Western, "a?b", "no zero byte inside"},
        EncodeCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", MacroNameCodePage::Western, "ABCDEFGHIJKLMNOPQRST",
                   "cut at 20 bytes, no terminator"},
        EncodeCase{repeated("가", 11), MacroNameCodePage::Korean,
                   "\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1",
                   "ten double-byte characters fill the field"},
        EncodeCase{"a" + repeated("가", 10), MacroNameCodePage::Korean,
                   "a\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1",
                   "never half a character at the end"}));

struct DecodeCase {
    std::string field;
    MacroNameCodePage codePage;
    QString name;
    const char* what;
};

class MacroNameDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(MacroNameDecoding, ReadsTheField) {
    const DecodeCase& c = GetParam();
    // The span is built from the string's full size, so embedded zeros reach the decoder and the
    // decoder alone decides where the name ends.
    EXPECT_EQ(platform::decodeMacroName(std::span<const char>(c.field.data(), c.field.size()), c.codePage),
              c.name)
        << c.what;
}

const QString kReplacement(QChar(0xFFFD));

// Decoding stops at the first zero byte or at the end of the input. Each byte that forms no
// character becomes U+FFFD: a lead byte with no trail at the end gives one, and an invalid pair
// gives two, one for each byte.
INSTANTIATE_TEST_SUITE_P(
    Table, MacroNameDecoding,
    testing::Values(
        DecodeCase{padded("Macro1"), MacroNameCodePage::Western, "Macro1", "zero-padded"},
        DecodeCase{std::string("Mac\0garbage", 11), MacroNameCodePage::Western, "Mac",
                   "ends at the first zero"},
        DecodeCase{"ABCDEFGHIJKLMNOPQRST", MacroNameCodePage::Western, "ABCDEFGHIJKLMNOPQRST", "full field"},
        DecodeCase{"\xC7\xD1\xB1\xDB", MacroNameCodePage::Korean, QString::fromUtf8("한글"), "Korean"},
        DecodeCase{"\xA4\xA4\xA4\xE5", MacroNameCodePage::ChineseTraditional, QString::fromUtf8("中文"),
                   "Big5"},
        DecodeCase{"\xC7\xD1\xC7", MacroNameCodePage::Korean, QString::fromUtf8("한") + kReplacement,
                   "half a character at the end"},
        DecodeCase{"a\x81z", MacroNameCodePage::Western, "a" + kReplacement + "z",
                   "byte the code page lacks"},
        DecodeCase{"\xFF\xFFx", MacroNameCodePage::Korean, kReplacement + kReplacement + "x", "invalid pair"},
        DecodeCase{"", MacroNameCodePage::ChineseSimplified, "", "empty"}));

struct RoundTripCase {
    MacroNameCodePage codePage;
    QString name;
};

class MacroNameRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Each name gets three checks: the fitted name's encoded length fits the field, it is a prefix of
// the original, and decoding the encoded original returns exactly that prefix.
TEST_P(MacroNameRoundTrip, DecodingGivesBackWhatTheFieldKept) {
    const RoundTripCase& c = GetParam();
    const QString kept = platform::fitMacroName(c.name, c.codePage);
    EXPECT_LE(platform::macroNameByteLength(kept, c.codePage), platform::MACRO_NAME_BYTES);
    EXPECT_TRUE(c.name.startsWith(kept));
    EXPECT_EQ(platform::decodeMacroName(platform::encodeMacroName(c.name, c.codePage), c.codePage), kept);
}

// The long rows overflow the field: 25 'x' is 25 bytes, 15 double-byte characters are 30 bytes,
// and "x" plus 12 double-byte characters is 25 bytes. The round trip therefore also checks where
// the cut falls.
INSTANTIATE_TEST_SUITE_P(
    Table, MacroNameRoundTrip,
    testing::Values(RoundTripCase{MacroNameCodePage::Western, "Macro 1"},
                    RoundTripCase{MacroNameCodePage::Western, QString::fromUtf8("Ärger mit Öl und §½")},
                    RoundTripCase{MacroNameCodePage::Western, QString(25, 'x')},
                    RoundTripCase{MacroNameCodePage::Korean, QString::fromUtf8("한글매크로 1")},
                    RoundTripCase{MacroNameCodePage::Korean, repeated("가", 15)},
                    RoundTripCase{MacroNameCodePage::ChineseSimplified, QString::fromUtf8("中文宏")},
                    RoundTripCase{MacroNameCodePage::ChineseSimplified, "x" + repeated("中", 12)},
                    RoundTripCase{MacroNameCodePage::ChineseTraditional, QString::fromUtf8("巨集漢字")},
                    RoundTripCase{MacroNameCodePage::ChineseTraditional, "x" + repeated("漢", 12)}));

TEST(MacroNameFit, CutsOnlyANameThatDoesNotFit) {
    // Eleven double-byte characters take 22 bytes, two more than the field, so fitting keeps ten
    // characters, which is 20 bytes.
    EXPECT_EQ(platform::macroNameByteLength(repeated("가", 11), MacroNameCodePage::Korean), 22u);
    EXPECT_EQ(platform::fitMacroName(repeated("가", 11), MacroNameCodePage::Korean), repeated("가", 10));
    // A fitting name keeps even characters the code page lacks; they are cut only with the rest.
    EXPECT_EQ(platform::fitMacroName(QString::fromUtf8("한"), MacroNameCodePage::Western),
              QString::fromUtf8("한"));
    // Here the name is too long: one '?' byte plus 20 'x' is 21 bytes. The missing character turns
    // into '?' and the last 'x' is cut, which leaves 20 bytes.
    EXPECT_EQ(platform::fitMacroName(QString::fromUtf8("한") + QString(20, 'x'), MacroNameCodePage::Western),
              "?" + QString(19, 'x'));
}

TEST(MacroNameCodec, LeavesTheProcessLocaleAlone) {
    // Encoding and decoding with non-Western code pages must leave the global locale as it was.
    // The test compares the LC_ALL string before and after.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    platform::encodeMacroName(QString::fromUtf8("한글"), MacroNameCodePage::Korean);
    const std::string big5 = "\xA4\xA4";
    platform::decodeMacroName(big5, MacroNameCodePage::ChineseTraditional);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

} // namespace
