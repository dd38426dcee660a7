/*
 * Maps a Qt locale to a Windows language id. One table gives the primary id by language, and a
 * second gives the sublanguage by language and territory. uiLangIdFor then narrows a user language
 * to those the string tables are loaded in. GetUiLangId chains the process's default locale
 * through both steps, every time it is called.
 */
#include "platform/language.h"

#include <array>

namespace platform {
namespace {

// The primary id goes into the low ten bits of the id that MAKELANGID builds.
struct LanguageEntry {
    QLocale::Language language;
    WORD primary;
};

// Primary language ids of the languages a user is likely to run.
constexpr std::array kLanguages{
    LanguageEntry{QLocale::Arabic, 0x01},     LanguageEntry{QLocale::Bulgarian, 0x02},
    LanguageEntry{QLocale::Catalan, 0x03},    LanguageEntry{QLocale::Chinese, 0x04},
    LanguageEntry{QLocale::Czech, 0x05},      LanguageEntry{QLocale::Danish, 0x06},
    LanguageEntry{QLocale::German, 0x07},     LanguageEntry{QLocale::Greek, 0x08},
    LanguageEntry{QLocale::English, 0x09},    LanguageEntry{QLocale::Spanish, 0x0A},
    LanguageEntry{QLocale::Finnish, 0x0B},    LanguageEntry{QLocale::French, 0x0C},
    LanguageEntry{QLocale::Hebrew, 0x0D},     LanguageEntry{QLocale::Hungarian, 0x0E},
    LanguageEntry{QLocale::Icelandic, 0x0F},  LanguageEntry{QLocale::Italian, 0x10},
    LanguageEntry{QLocale::Japanese, 0x11},   LanguageEntry{QLocale::Korean, 0x12},
    LanguageEntry{QLocale::Dutch, 0x13},      LanguageEntry{QLocale::NorwegianBokmal, 0x14},
    LanguageEntry{QLocale::Polish, 0x15},     LanguageEntry{QLocale::Portuguese, 0x16},
    LanguageEntry{QLocale::Romanian, 0x18},   LanguageEntry{QLocale::Russian, 0x19},
    LanguageEntry{QLocale::Croatian, 0x1A},   LanguageEntry{QLocale::Slovak, 0x1B},
    LanguageEntry{QLocale::Swedish, 0x1D},    LanguageEntry{QLocale::Thai, 0x1E},
    LanguageEntry{QLocale::Turkish, 0x1F},    LanguageEntry{QLocale::Indonesian, 0x21},
    LanguageEntry{QLocale::Ukrainian, 0x22},  LanguageEntry{QLocale::Slovenian, 0x24},
    LanguageEntry{QLocale::Estonian, 0x25},   LanguageEntry{QLocale::Latvian, 0x26},
    LanguageEntry{QLocale::Lithuanian, 0x27}, LanguageEntry{QLocale::Vietnamese, 0x2A},
    LanguageEntry{QLocale::Hindi, 0x39},      LanguageEntry{QLocale::Malay, 0x3E},
};

// The table also lists some rows that equal the default of 1, such as Chinese in Taiwan.
struct TerritoryEntry {
    QLocale::Language language;
    QLocale::Territory territory;
    WORD sublanguage;
};

// Sublanguages that differ from the default (1) of their language.
constexpr std::array kTerritories{
    TerritoryEntry{QLocale::Chinese, QLocale::Taiwan, 0x01},
    TerritoryEntry{QLocale::Chinese, QLocale::China, 0x02},
    TerritoryEntry{QLocale::Chinese, QLocale::HongKong, 0x03},
    TerritoryEntry{QLocale::Chinese, QLocale::Singapore, 0x04},
    TerritoryEntry{QLocale::Chinese, QLocale::Macao, 0x05},
    TerritoryEntry{QLocale::English, QLocale::UnitedKingdom, 0x02},
    TerritoryEntry{QLocale::English, QLocale::Australia, 0x03},
    TerritoryEntry{QLocale::English, QLocale::Canada, 0x04},
    TerritoryEntry{QLocale::English, QLocale::NewZealand, 0x05},
    TerritoryEntry{QLocale::English, QLocale::Ireland, 0x06},
    TerritoryEntry{QLocale::English, QLocale::SouthAfrica, 0x07},
    TerritoryEntry{QLocale::English, QLocale::Jamaica, 0x08},
    TerritoryEntry{QLocale::English, QLocale::Belize, 0x0A},
    TerritoryEntry{QLocale::English, QLocale::TrinidadAndTobago, 0x0B},
    TerritoryEntry{QLocale::English, QLocale::Zimbabwe, 0x0C},
    TerritoryEntry{QLocale::English, QLocale::Philippines, 0x0D},
    TerritoryEntry{QLocale::English, QLocale::India, 0x10},
    TerritoryEntry{QLocale::English, QLocale::Malaysia, 0x11},
    TerritoryEntry{QLocale::English, QLocale::Singapore, 0x12},
    TerritoryEntry{QLocale::French, QLocale::Belgium, 0x02},
    TerritoryEntry{QLocale::French, QLocale::Canada, 0x03},
    TerritoryEntry{QLocale::French, QLocale::Switzerland, 0x04},
    TerritoryEntry{QLocale::French, QLocale::Luxembourg, 0x05},
    TerritoryEntry{QLocale::French, QLocale::Monaco, 0x06},
    TerritoryEntry{QLocale::German, QLocale::Switzerland, 0x02},
    TerritoryEntry{QLocale::German, QLocale::Austria, 0x03},
    TerritoryEntry{QLocale::German, QLocale::Luxembourg, 0x04},
    TerritoryEntry{QLocale::German, QLocale::Liechtenstein, 0x05},
    TerritoryEntry{QLocale::Spanish, QLocale::Spain, 0x03},
    TerritoryEntry{QLocale::Spanish, QLocale::Mexico, 0x02},
    TerritoryEntry{QLocale::Spanish, QLocale::Argentina, 0x0B},
    TerritoryEntry{QLocale::Dutch, QLocale::Belgium, 0x02},
    TerritoryEntry{QLocale::Italian, QLocale::Switzerland, 0x02},
    TerritoryEntry{QLocale::Portuguese, QLocale::Brazil, 0x01},
    TerritoryEntry{QLocale::Portuguese, QLocale::Portugal, 0x02},
    TerritoryEntry{QLocale::Swedish, QLocale::Finland, 0x02},
    TerritoryEntry{QLocale::Korean, QLocale::SouthKorea, 0x01},
};

} // namespace

// Both loops scan their whole table, so a later matching row would win. For example, German in
// Austria gives primary 0x07 and sublanguage 0x03, so MAKELANGID yields 0x0C07. German in Germany
// has no row, takes sublanguage 1 and yields 0x0407. Spanish in Spain yields 0x0C0A.
LANGID langIdFromLocale(QLocale::Language language, QLocale::Territory territory) {
    WORD primary = 0;
    for (const LanguageEntry& entry : kLanguages) {
        if (entry.language == language)
            primary = entry.primary;
    }
    // Nynorsk shares the primary id of Norwegian.
    if (language == QLocale::NorwegianNynorsk)
        return MAKELANGID(0x14, 0x02);
    // Any language the table lacks, including QLocale::AnyLanguage or C, reads as English (United
    // States).
    if (primary == 0)
        return LANGID_ENGLISH_US;
    WORD sublanguage = 0x01;
    for (const TerritoryEntry& entry : kTerritories) {
        if (entry.language == language && entry.territory == territory)
            sublanguage = entry.sublanguage;
    }
    return MAKELANGID(primary, sublanguage);
}

// A default-constructed QLocale is the process's default locale, so a QLocale::setDefault call
// earlier changes this result.
LANGID userDefaultLangId() {
    const QLocale locale;
    return langIdFromLocale(locale.language(), locale.territory());
}

// For example, Chinese (Hong Kong, 0x0C04) keeps its own id. English (United Kingdom, 0x0809) is
// kept, but English (Australia, 0x0C09) and German both become 0x0409.
LANGID uiLangIdFor(LANGID userLanguage) {
    switch (PRIMARYLANGID(userLanguage)) {
    case LANG_CHINESE:
    case LANG_FRENCH:
    case LANG_KOREAN:
    case LANG_SWEDISH:
        return userLanguage;
    case LANG_ENGLISH:
        return SUBLANGID(userLanguage) == 2 ? userLanguage : LANGID_ENGLISH_US;
    default:
        return LANGID_ENGLISH_US;
    }
}

} // namespace platform

LANGID GetUiLangId() {
    return platform::uiLangIdFor(platform::userDefaultLangId());
}
