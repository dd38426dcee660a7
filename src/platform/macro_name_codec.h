#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <span>

#include <QString>

namespace platform {

// Device macro names are kept in a fixed field of 20 bytes in the ANSI code page of the
// interface language. The conversions never touch the process locale.

inline constexpr std::size_t MACRO_NAME_BYTES = 20;
using MacroNameField = std::array<char, MACRO_NAME_BYTES>;

enum class MacroNameCodePage : unsigned {
    Western = 1252,
    ChineseSimplified = 936,
    Korean = 949,
    ChineseTraditional = 950,
};

// Korean 949; Chinese of China and Singapore 936; Chinese of Taiwan, Hong Kong and Macao
// 950; every other language 1252.
MacroNameCodePage macroNameCodePage(LANGID uiLanguage);
// The code page of GetUiLangId().
MacroNameCodePage macroNameCodePage();

// The name in the code page, zero-padded. A name that needs more than 20 bytes is cut after
// its last whole character that fits; a character the code page lacks becomes '?'.
MacroNameField encodeMacroName(const QString& name, MacroNameCodePage codePage);

// The text of a field: up to its first zero byte or its end. A byte sequence the code page
// does not define reads as U+FFFD.
QString decodeMacroName(std::span<const char> field, MacroNameCodePage codePage);

// Bytes the whole name needs in the code page.
std::size_t macroNameByteLength(const QString& name, MacroNameCodePage codePage);

// The name as the field keeps it: cut to what fits in 20 bytes, unchanged when it fits.
// For name edits, which cut a name while it is typed.
QString fitMacroName(const QString& name, MacroNameCodePage codePage);

} // namespace platform
