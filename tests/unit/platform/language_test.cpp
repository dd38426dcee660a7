/*
 * Exercises how the program chooses the language of its texts. uiLangIdFor keeps a user's id when
 * it is one of the listed ones and otherwise falls back to 0x0409. langIdFromLocale turns a Qt
 * language and territory into a Windows language id. GetUiLangId applies both to the process's
 * default locale, which the fixture restores after each of its tests.
 */
#include "platform/language.h"

#include <gtest/gtest.h>

namespace {

// The user's language id, and the id the texts are expected to use.
struct UiLanguageCase {
    LANGID user;
    LANGID expected;
};

class UiLanguage : public testing::TestWithParam<UiLanguageCase> {};

TEST_P(UiLanguage, FollowsTheLanguageRule) {
    EXPECT_EQ(platform::uiLangIdFor(GetParam().user), GetParam().expected);
}

// A kept id keeps its sublanguage too, so UK English stays 0x0809. An English sublanguage not in
// the table, such as Australia's, falls to 0x0409, as does every unlisted language and zero.
INSTANTIATE_TEST_SUITE_P(Table, UiLanguage,
                         testing::Values(UiLanguageCase{0x0412, 0x0412}, // Korean
                                         UiLanguageCase{0x0809, 0x0809}, // English, United Kingdom
                                         UiLanguageCase{0x0C09, 0x0409}, // English, Australia
                                         UiLanguageCase{0x0409, 0x0409}, // English, United States
                                         UiLanguageCase{0x041D, 0x041D}, // Swedish
                                         UiLanguageCase{0x081D, 0x081D}, // Swedish, Finland
                                         UiLanguageCase{0x080C, 0x080C}, // French, Belgium
                                         UiLanguageCase{0x0C04, 0x0C04}, // Chinese, Hong Kong
                                         UiLanguageCase{0x0407, 0x0409}, // German
                                         UiLanguageCase{0x0411, 0x0409}, // Japanese
                                         UiLanguageCase{0x0000, 0x0409}));

struct LocaleCase {
    QLocale::Language language;
    QLocale::Territory territory;
    LANGID expected;
};

class LocaleLanguage : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleLanguage, MapsToTheWindowsLanguageId) {
    EXPECT_EQ(platform::langIdFromLocale(GetParam().language, GetParam().territory), GetParam().expected);
}

// These rows go through langIdFromLocale alone, so German still maps to 0x0407 here; deciding
// whether an id is kept is left to uiLangIdFor.
INSTANTIATE_TEST_SUITE_P(Table, LocaleLanguage,
                         testing::Values(LocaleCase{QLocale::English, QLocale::UnitedStates, 0x0409},
                                         LocaleCase{QLocale::English, QLocale::UnitedKingdom, 0x0809},
                                         LocaleCase{QLocale::English, QLocale::Australia, 0x0C09},
                                         LocaleCase{QLocale::Korean, QLocale::SouthKorea, 0x0412},
                                         LocaleCase{QLocale::Chinese, QLocale::Taiwan, 0x0404},
                                         LocaleCase{QLocale::Chinese, QLocale::China, 0x0804},
                                         LocaleCase{QLocale::Chinese, QLocale::HongKong, 0x0C04},
                                         LocaleCase{QLocale::French, QLocale::France, 0x040C},
                                         LocaleCase{QLocale::French, QLocale::Belgium, 0x080C},
                                         LocaleCase{QLocale::Swedish, QLocale::Sweden, 0x041D},
                                         LocaleCase{QLocale::Swedish, QLocale::Finland, 0x081D},
                                         LocaleCase{QLocale::German, QLocale::Germany, 0x0407},
                                         // A territory the table does not know: the default sublanguage.
                                         LocaleCase{QLocale::German, QLocale::Japan, 0x0407},
                                         // A language it does not know, and the C locale: US English.
                                         LocaleCase{QLocale::Esperanto, QLocale::AnyTerritory, 0x0409},
                                         LocaleCase{QLocale::C, QLocale::AnyTerritory, 0x0409}));

// The default locale of the process stands for the user's language.
class DefaultLocale : public testing::Test {
protected:
    // m_saved is built as a copy of the default locale when the fixture is made. Restoring it in
    // the destructor leaves later tests with the process default.
    ~DefaultLocale() override { QLocale::setDefault(m_saved); }
    QLocale m_saved;
};

// Each setDefault changes what GetUiLangId reads. German from Austria gives a German id, which
// uiLangIdFor does not keep, so the texts fall back to US English.
TEST_F(DefaultLocale, DecidesTheLanguageOfTheTexts) {
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    EXPECT_EQ(GetUiLangId(), 0x0412);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    EXPECT_EQ(GetUiLangId(), 0x0409);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(GetUiLangId(), 0x0809);
}

} // namespace
