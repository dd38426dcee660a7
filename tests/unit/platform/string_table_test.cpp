/*
 * Checks the string tables. parseStringTable reads lines of an id, a tab and an escaped text into
 * a map, and reports bad lines in a list. stringTableSearchOrder gives the order of language ids
 * to try. loadString looks a text up along that order and ends at US English.
 */
#include "platform/string_table.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(StringTableFile, ReadsIdsAndEscapedTexts) {
    QStringList problems;
    // Blank and '#' lines are skipped and a trailing \r is dropped; spaces around the text are
    // kept, and an id with empty text is kept as an empty string.
    const platform::StringTable table = platform::parseStringTable("# comment\n"
                                                                   "234\t line one \\n line two\r\n"
                                                                   "\n"
                                                                   "7\ta\\tb\\\\c\n"
                                                                   "8\t\n",
                                                                   &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char(';')).toStdString();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at(234), QStringLiteral(" line one \n line two"));
    EXPECT_EQ(table.at(7), QStringLiteral("a\tb\\c"));
    EXPECT_EQ(table.at(8), QString());
}

TEST(StringTableFile, LeavesOutMalformedLinesAndSaysWhich) {
    QStringList problems;
    // Lines fail on a non-numeric id, a missing tab, an id too large (70000 here), an unknown
    // escape or a backslash at the end; the good line after them still loads.
    const platform::StringTable table = platform::parseStringTable("x\tno id\n"
                                                                   "12 no tab\n"
                                                                   "70000\ttoo big\n"
                                                                   "13\tbad escape \\q\n"
                                                                   "14\tends in \\\n"
                                                                   "15\tgood\n",
                                                                   &problems);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at(15), QStringLiteral("good"));
    EXPECT_EQ(problems.size(), 5);
    EXPECT_TRUE(problems.first().startsWith(QStringLiteral("line 1")));
}

TEST(StringTableSearch, TriesTheLanguageItsNeutralAndDefaultThenUsEnglish) {
    using Order = std::vector<LANGID>;
    // The order is the language, then the same primary language with sublanguage bits cleared
    // (0x080C gives 0x000C), then that language with sublanguage 1 (0x040C), then 0x0409; for
    // 0x0409 itself the default and the fallback add nothing new, so only 0x0409 and 0x0009
    // remain.
    EXPECT_EQ(platform::stringTableSearchOrder(0x080C), (Order{0x080C, 0x000C, 0x040C, 0x0409}));
    EXPECT_EQ(platform::stringTableSearchOrder(0x0C04), (Order{0x0C04, 0x0004, 0x0404, 0x0409}));
    EXPECT_EQ(platform::stringTableSearchOrder(0x0409), (Order{0x0409, 0x0009}));
}

struct LoadCase {
    UINT id;
    LANGID language;
    const char* expectedStart;
};

// Each LoadCase gives an id, a language and the start that the loaded text must have.
class ProgramStrings : public testing::TestWithParam<LoadCase> {};

TEST_P(ProgramStrings, ComeFromTheRightTable) {
    const QString text = platform::loadString(GetParam().id, GetParam().language);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(GetParam().expectedStart))) << text.toStdString();
}

// The cases cover a language with its own table, languages resolved through a neutral or default
// table, and ids that a table lacks, which come from the US English table.
INSTANTIATE_TEST_SUITE_P(
    Tables, ProgramStrings,
    testing::Values(
        LoadCase{234, 0x0409, " You can not access the file server. \n Unable"},
        LoadCase{234, 0x0412, "서버에 접근할 수 없습니다. \n"},
        LoadCase{234, 0x0404, "您無法訪問文件服務器。"}, LoadCase{234, 0x0804, "您无法访问文件服务器。"},
        // No table of its own: the neutral Chinese table answers Hong Kong.
        LoadCase{234, 0x0C04, "您无法访问文件服务器。"},
        // French (Belgium) finds the French table, Swedish (Finland) the neutral one.
        LoadCase{234, 0x080C, " You can not access"}, LoadCase{241, 0x081D, "Mouse is not responding."},
        LoadCase{241, 0x0809, "Wait a minute!"}, LoadCase{241, 0x0412, "마우스가 응답하지 않습니다."},
        // A text a table lacks comes from the US English table.
        LoadCase{110, 0x0412, "Firmware update completed."},
        LoadCase{111, 0x0404, "The operation is complete."},
        // The power-save unit: spelt out in traditional Chinese only.
        LoadCase{242, 0x0404, "minute"}, LoadCase{242, 0x0804, "min"}, LoadCase{242, 0x0409, "min"}));

TEST(ProgramStrings, AnUnknownIdIsEmpty) {
    // An id found in no table gives an empty string.
    EXPECT_TRUE(platform::loadString(65000, 0x0409).isEmpty());
}

} // namespace
