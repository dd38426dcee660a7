#pragma once

#include "platform/win_types.h"

#include <QLocale>

namespace platform {

// The Windows language id of a locale's language and territory. A language the table does
// not know reads as English (United States); a known language in a territory the table
// does not know takes its default sublanguage.
LANGID langIdFromLocale(QLocale::Language language, QLocale::Territory territory);

// The user's language: the default locale of the process (the system's unless the program
// sets another).
LANGID userDefaultLangId();

// The language rule of the string tables: Chinese, French, Korean and Swedish are kept,
// English only for the United Kingdom, everything else is English (United States).
LANGID uiLangIdFor(LANGID userLanguage);

inline constexpr LANGID LANGID_ENGLISH_US = 0x0409;
inline constexpr LANGID LANGID_ENGLISH_UK = 0x0809;
inline constexpr LANGID LANGID_KOREAN = 0x0412;
inline constexpr LANGID LANGID_CHINESE_TRADITIONAL = 0x0404;
inline constexpr LANGID LANGID_CHINESE_SIMPLIFIED = 0x0804;
inline constexpr WORD LANG_CHINESE = 0x04;
inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD LANG_FRENCH = 0x0C;
inline constexpr WORD LANG_KOREAN = 0x12;
inline constexpr WORD LANG_SWEDISH = 0x1D;

} // namespace platform

// The language in which texts are loaded from the string tables; worked out afresh at
// each call.
LANGID GetUiLangId();
