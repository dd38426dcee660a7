/*
 * Checks the keyboard-layout helpers. One maps an XKB layout name to a Windows language id.
 * Another picks the active layout's language from a comma-separated XKB list, with the input
 * locale as the fallback, and one reads that list from XKB_DEFAULT_LAYOUT. The last tells whether
 * a language uses an ISO-shaped keyboard. Each parameterised suite runs one assertion for each row
 * of its table.
 */
#include "platform/keyboard_layout.h"

#include <gtest/gtest.h>

namespace {

struct XkbCase {
    const char* layout;
    LANGID language;
};

class XkbLayoutName : public testing::TestWithParam<XkbCase> {};

TEST_P(XkbLayoutName, GivesTheLayoutLanguage) {
    EXPECT_EQ(platform::langIdFromXkbLayout(QString::fromLatin1(GetParam().layout)), GetParam().language);
}

// The rows show that the match ignores case and surrounding spaces and drops a parenthesised
// variant, so "us(intl)" gives the same id as "us". An unknown or empty name gives 0.
INSTANTIATE_TEST_SUITE_P(Table, XkbLayoutName,
                         testing::Values(XkbCase{"se", 0x041D}, XkbCase{"SE", 0x041D}, XkbCase{"gb", 0x0809},
                                         XkbCase{"us", 0x0409}, XkbCase{"us(intl)", 0x0409},
                                         XkbCase{"de(nodeadkeys)", 0x0407}, XkbCase{" fr ", 0x040C},
                                         XkbCase{"ru", 0x0419}, XkbCase{"xx", 0}, XkbCase{"", 0}));

struct ActiveCase {
    const char* xkbLayouts;
    QLocale locale;
    LANGID language;
};

class ActiveLayout : public testing::TestWithParam<ActiveCase> {};

TEST_P(ActiveLayout, FirstKnownXkbLayoutElseTheInputLocale) {
    EXPECT_EQ(
        platform::keyboardLayoutLangIdFrom(QString::fromLatin1(GetParam().xkbLayouts), GetParam().locale),
        GetParam().language);
}

// The first known layout in the list wins, so "se,us" and "us,se" give different ids whatever the
// locale. With an empty or unknown list the locale decides, and the C locale gives the same id as
// "us".
INSTANTIATE_TEST_SUITE_P(
    Table, ActiveLayout,
    testing::Values(ActiveCase{"se,us", QLocale(QLocale::English, QLocale::UnitedStates), 0x041D},
                    ActiveCase{"us,se", QLocale(QLocale::Swedish, QLocale::Sweden), 0x0409},
                    ActiveCase{"", QLocale(QLocale::Swedish, QLocale::Sweden), 0x041D},
                    ActiveCase{"xx", QLocale(QLocale::German, QLocale::Germany), 0x0407},
                    ActiveCase{"", QLocale(QLocale::English, QLocale::UnitedKingdom), 0x0809},
                    ActiveCase{"", QLocale::c(), 0x0409}));

// The variable is process-wide, so the earlier value is put back afterwards. isNull tells an unset
// variable from an empty one, and an unset variable is unset again.
TEST(ActiveLayout, TakesTheXkbEnvironment) {
    const QByteArray saved = qgetenv("XKB_DEFAULT_LAYOUT");
    qputenv("XKB_DEFAULT_LAYOUT", "gb,se");
    EXPECT_EQ(platform::activeKeyboardLayoutLangId(), 0x0809);
    if (saved.isNull())
        qunsetenv("XKB_DEFAULT_LAYOUT");
    else
        qputenv("XKB_DEFAULT_LAYOUT", saved);
}

struct IsoCase {
    LANGID language;
    bool iso;
};

class KeyboardShape : public testing::TestWithParam<IsoCase> {};

TEST_P(KeyboardShape, IsoForTheEuropeanLayoutsAndNonUsEnglish) {
    EXPECT_EQ(platform::isIsoLayoutLanguage(GetParam().language), GetParam().iso) << GetParam().language;
}

// Only the listed ids are checked: 0x0409 is not ISO while 0x0809 and 0x0C09 are, and the last
// three rows are not ISO either.
INSTANTIATE_TEST_SUITE_P(Table, KeyboardShape,
                         testing::Values(IsoCase{0x0409, false}, IsoCase{0x0809, true}, IsoCase{0x0C09, true},
                                         IsoCase{0x0407, true}, IsoCase{0x040C, true}, IsoCase{0x0419, true},
                                         IsoCase{0x041D, true}, IsoCase{0x081D, true}, IsoCase{0x040B, false},
                                         IsoCase{0x0412, false}, IsoCase{0x0411, false}));

} // namespace
