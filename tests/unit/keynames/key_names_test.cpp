/*
 * Pins down the key-name tables and their lookups. The US and Nordic rows must agree on every code
 * and differ only in listed short names, and the scan/usage table must mirror the US rows with an
 * 0xE000 prefix on a fixed set of rows. Each lookup is checked against expected rows: raw input to
 * usage, combined code to usage and row, usage back to code, usage to localized short name, and
 * index or virtual key to long name. Tests that read localized names swap the default QLocale
 * through ScopedLocale, so the setting does not leak into later tests.
 */
#include "keytables/key_names.h"

#include <map>
#include <set>

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The interface language follows the default locale; each test that depends on it sets it.
class ScopedLocale {
public:
    // Changes the process-wide default locale. m_saved already holds the old default, because
    // members are built before the constructor body runs.
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // Puts back the default captured in m_saved, so a test that fails an assertion still restores
    // the locale.
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// Groups row indexes by usage. Every usage must belong to exactly one row, except 0x65, which rows
// 56 and 91 share in that order.
TEST(KeyNameTables, UsagesAreUniqueButForTheMenuKey) {
    std::map<int, std::vector<std::size_t>> rowsByUsage;
    for (std::size_t i = 0; i < KEY_NAME_COUNT; ++i)
        rowsByUsage[KeyNames[i].usage].push_back(i);
    for (const auto& [usage, rows] : rowsByUsage) {
        if (usage == 0x65)
            EXPECT_EQ(rows, (std::vector<std::size_t>{56, 91}));
        else
            EXPECT_EQ(rows.size(), 1u) << "usage " << usage;
    }
}

TEST(KeyNameTables, NordicDiffersInEightShortNamesOnly) {
    // The Nordic table is the US one with only these eight short names replaced. Codes and long
    // names must match in every row.
    const std::map<std::size_t, QString> expected{{94, "Ö"},  {99, "-"},  {100, "§"}, {101, "Å"},
                                                  {102, "'"}, {103, "¨"}, {104, "Ä"}, {105, "<"}};
    for (std::size_t i = 0; i < KEY_NAME_COUNT; ++i) {
        const KeyNameEntry& us = KeyNames[i];
        const KeyNameEntry& nordic = KeyNamesNordic[i];
        EXPECT_EQ(us.vk, nordic.vk) << i;
        EXPECT_EQ(us.scan, nordic.scan) << i;
        EXPECT_EQ(us.usage, nordic.usage) << i;
        EXPECT_EQ(us.longName, nordic.longName) << i;
        const auto found = expected.find(i);
        // A row missing from the map must keep the US short name, so a stray edit anywhere else in
        // the Nordic table fails here.
        EXPECT_EQ(nordic.ShortName(), found == expected.end() ? us.ShortName() : found->second) << i;
    }
}

TEST(KeyNameTables, ScanUsageTableMarksTheE0Rows) {
    // For rows in this set the stored scan code is 0xE000 ORed with the row's one-byte scan. For
    // example, a listed row with scan 0x1C must read 0xE01C, while an unlisted row with the same
    // scan reads 0x1C.
    const std::set<std::size_t> e0Rows{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 72, 90, 91};
    for (std::size_t i = 0; i < KEY_NAME_COUNT; ++i) {
        const std::uint32_t prefix = e0Rows.count(i) != 0 ? 0xE000 : 0;
        EXPECT_EQ(ScanUsageTable[i].scanCode, prefix | KeyNames[i].scan) << i;
        EXPECT_EQ(ScanUsageTable[i].usage, KeyNames[i].usage) << i;
    }
}

// Spot checks on rows whose names hold non-ASCII text, backslashes or quotes, where escaping or
// encoding slips in the table source would show.
TEST(KeyNameTables, NamesWithCharactersBeyondAscii) {
    EXPECT_EQ(KeyNames[11].ShortName(), QString::fromUtf8("←"));
    EXPECT_EQ(KeyNames[100].ShortName(), "`~");
    EXPECT_EQ(KeyNames[102].LongName(), "\\| KEY");
    EXPECT_EQ(KeyNames[104].ShortName(), "'\"");
    EXPECT_EQ(KeyNames[105].LongName(), "\\ KEY");
}

// One raw keyboard event and the usage it must give. Going by the case labels, flag 1 marks a
// release, 2 the E0 prefix and 4 the E1 prefix, so 3 is a released E0 key and 5 a released E1 key.
struct RawKeyCase {
    std::uint16_t vk;
    std::uint16_t makeCode;
    std::uint16_t rawFlags;
    int usage;
    const char* what;
};

class RawKey : public testing::TestWithParam<RawKeyCase> {};

TEST_P(RawKey, GivesTheUsageOfThePhysicalKey) {
    const RawKeyCase& c = GetParam();
    EXPECT_EQ(RawKeyToHidUsage(c.vk, c.makeCode, c.rawFlags), c.usage) << c.what;
}

// The cases cover virtual keys that alone do not decide the key, such as Enter, Ctrl, Alt and
// keypad keys with Num Lock off. They also cover the fallback that matches by make code position.
// That fallback skips E0 rows, so make code 0x47 without flags gives 0x5F, and a make code with no
// row gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, RawKey,
    testing::Values(
        RawKeyCase{0x0D, 0x1C, 0, 0x28, "main Enter"}, RawKeyCase{0x0D, 0x1C, 2, 0x58, "keypad Enter"},
        RawKeyCase{0x0D, 0x1C, 3, 0x58, "keypad Enter released"},
        RawKeyCase{0x0D, 0x1C, 4, 0x28, "Enter with E1 goes on to the position search"},
        RawKeyCase{0x11, 0x1D, 0, 0xE0, "left Ctrl"}, RawKeyCase{0x11, 0x1D, 2, 0xE4, "right Ctrl"},
        RawKeyCase{0x19, 0x1D, 0, 0xE0, "right Ctrl without flags reads as left"},
        RawKeyCase{0x13, 0x1D, 4, 0x48, "Pause"}, RawKeyCase{0x13, 0x1D, 5, 0x48, "Pause released"},
        RawKeyCase{0x12, 0x38, 0, 0xE2, "left Alt"}, RawKeyCase{0x12, 0x38, 2, 0xE6, "right Alt"},
        RawKeyCase{0x15, 0x38, 2, 0xE6, "right Alt of a Korean keyboard"},
        RawKeyCase{0x10, 0x2A, 0, 0xE1, "left Shift"},
        RawKeyCase{0x10, 0x2A, 2, 0xE1, "left Shift, any flags"},
        RawKeyCase{0x10, 0x36, 1, 0xE5, "right Shift"},
        RawKeyCase{0x24, 0x47, 2, 0x4A, "Home on the navigation block"},
        RawKeyCase{0x24, 0x47, 0, 0x4A, "keypad 7 with Num Lock off"},
        RawKeyCase{0x67, 0x47, 0, 0x5F, "keypad 7"}, RawKeyCase{0x2E, 0x53, 2, 0x4C, "Delete"},
        RawKeyCase{0x6E, 0x53, 0, 0x63, "keypad decimal point"},
        RawKeyCase{0x2C, 0x37, 2, 0x46, "Print Screen"}, RawKeyCase{0x6A, 0x37, 0, 0x55, "keypad *"},
        RawKeyCase{0x6F, 0x35, 2, 0x54, "keypad /"}, RawKeyCase{0xBF, 0x35, 0, 0x38, "main /"},
        RawKeyCase{0x41, 0x1E, 0, 0x04, "A"}, RawKeyCase{0x41, 0x1E, 1, 0x04, "A released"},
        RawKeyCase{0x41, 0x1E, 4, 0x04, "A with E1 by position"},
        RawKeyCase{0x41, 0x011E, 0, 0x04, "a make code beyond 8 bits matches by position"},
        RawKeyCase{0x7C, 0x1E, 0, 0x04, "unknown key by position"},
        RawKeyCase{0x7C, 0x35, 0, 0x38, "unknown key on the slash position"},
        RawKeyCase{0x7C, 0x35, 2, 0x54, "unknown key on the slash position, E0"},
        RawKeyCase{0x7C, 0x47, 0, 0x5F, "by position the E0 rows never match"},
        RawKeyCase{0x7C, 0x64, 0, 0, "F13: no row"}, RawKeyCase{0xFF, 0x00, 0, 0, "fake key"}));

// A combined code holds the scan code in its high byte and the virtual key in its low byte, e.g.
// 0x1C0D is scan 0x1C with virtual key 0x0D. index is -1 when no row matches.
struct CodeCase {
    std::uint16_t code;
    int usage;
    int index;
};

class MacroKeyCode : public testing::TestWithParam<CodeCase> {};

// Both lookups take the first matching row, so 0x5D5D resolves to row 56 and not row 91. A scan
// that does not fit the virtual key, as in 0x1F41, finds nothing and gives usage 0.
TEST_P(MacroKeyCode, FindsTheFirstMatchingRow) {
    EXPECT_EQ(VkToHidUsage(GetParam().code), GetParam().usage);
    EXPECT_EQ(FindKeyIndex(GetParam().code), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Table, MacroKeyCode,
                         testing::Values(CodeCase{0x0010, 0xE1, 87}, CodeCase{0x3610, 0xE5, 88},
                                         CodeCase{0x1C0D, 0x28, 2}, CodeCase{0x1D19, 0xE4, 90},
                                         CodeCase{0x5D5D, 0x65, 56}, CodeCase{0x1E41, 0x04, 28},
                                         CodeCase{0x1F41, 0, -1}, CodeCase{0x007C, 0, -1}));

// A usage with a row gives that row's combined code. A usage with no row comes back as its low 16
// bits, so 0x68 gives 0x0068 and 0x12345 gives 0x2345.
TEST(HidUsageToVk, FirstRowOrTheUsageItself) {
    EXPECT_EQ(HidUsageToVk(0x65), 0x5D5D);
    EXPECT_EQ(HidUsageToVk(0x58), 0x1C0D);
    EXPECT_EQ(HidUsageToVk(0xE4), 0x1D19);
    EXPECT_EQ(HidUsageToVk(0x68), 0x0068);
    EXPECT_EQ(HidUsageToVk(0x12345), 0x2345);
}

TEST(HidUsageToVk, LeadsBackToTheSameRow) {
    // Round trip from each row's usage to a code and back to a row. A row that shares its codes
    // with an earlier row lands on that earlier row.
    for (std::size_t i = 0; i < KEY_NAME_COUNT; ++i) {
        // Keypad Enter has main Enter's codes, the right menu key the menu key's.
        const int expected = i == 72 ? 2 : i == 91 ? 56 : static_cast<int>(i);
        EXPECT_EQ(FindKeyIndex(HidUsageToVk(KeyNames[i].usage)), expected) << i;
    }
}

struct NameCase {
    QLocale locale;
    std::uint32_t usage;
    QString name;
};

class KeyNameByUsage : public testing::TestWithParam<NameCase> {};

// Each case runs under its own default locale. Swedish in Sweden and in Finland both pick the
// Nordic names, while US and German pick the US ones.
TEST_P(KeyNameByUsage, FollowsTheInterfaceLanguage) {
    const ScopedLocale locale(GetParam().locale);
    EXPECT_EQ(GetKeyNameByUsage(GetParam().usage), GetParam().name);
}

const QLocale kSwedish(QLocale::Swedish, QLocale::Sweden);
const QLocale kFinlandSwedish(QLocale::Swedish, QLocale::Finland);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Only the low byte of the usage selects the key, so 0x133 names the same key as 0x33. A usage
// with no row, including 0, gives an empty string.
INSTANTIATE_TEST_SUITE_P(Table, KeyNameByUsage,
                         testing::Values(NameCase{kSwedish, 0x33, "Ö"}, NameCase{kFinlandSwedish, 0x33, "Ö"},
                                         NameCase{kUs, 0x33, ";:"}, NameCase{kGerman, 0x33, ";:"},
                                         NameCase{kSwedish, 0x35, "§"}, NameCase{kSwedish, 0x64, "<"},
                                         NameCase{kSwedish, 0x04, "A"},
                                         NameCase{kUs, 0x50, QString::fromUtf8("←")},
                                         NameCase{kUs, 0x133, ";:"}, // the low byte counts
                                         NameCase{kUs, 0x68, ""}, NameCase{kSwedish, 0x00, ""}));

// KeyIndexFromVk looks only at the virtual key, so 0x141, wider than eight bits, finds no row.
// Indexes -1 and 106 both give "(Unknown)".
TEST(KeyLongNames, ByIndexAndByVirtualKey) {
    EXPECT_EQ(KeyIndexFromVk(0x7C), -1);
    EXPECT_EQ(KeyIndexFromVk(0x10), 87);
    EXPECT_EQ(KeyIndexFromVk(0x0D), 2);
    EXPECT_EQ(KeyIndexFromVk(0x141), -1);
    EXPECT_EQ(GetKeyLongName(-1), "(Unknown)");
    EXPECT_EQ(GetKeyLongName(106), "(Unknown)");
    EXPECT_EQ(GetKeyLongName(0), "BACKSPACE KEY");
    EXPECT_EQ(GetKeyLongName(71), "Num .");
    EXPECT_EQ(GetKeyLongNameByVk(0x7A), "F11 KEY");
    EXPECT_EQ(GetKeyLongNameByVk(0x19), "Right CONTROL KEY");
    EXPECT_EQ(GetKeyLongNameByVk(0x7C), "(Unknown)");
}

} // namespace
