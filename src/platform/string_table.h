#pragma once

#include "platform/win_types.h"

#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

namespace platform {

using StringTable = std::map<UINT, QString>;

// Reads one table file: UTF-8 lines "id<TAB>text", where text may hold \n, \t and \\;
// blank lines and lines starting with '#' are skipped. Malformed lines are left out and
// listed in problems.
StringTable parseStringTable(const QByteArray& content, QStringList* problems = nullptr);

// The tables to try for a language, best first: the language itself, its neutral and its
// default sublanguage, then English (United States).
std::vector<LANGID> stringTableSearchOrder(LANGID language);

// A text of the program's string tables in the given language, falling back along the
// search order; empty when no table has the id.
QString loadString(UINT id, LANGID language);

// loadString in the language of GetUiLangId.
QString loadUiString(UINT id);

} // namespace platform
