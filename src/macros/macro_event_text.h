#pragma once

#include "macros/macro_event.h"
#include "platform/win_types.h"

#include <cstdint>

#include <QString>

// The one-line texts by which the editor and the recorder list events, in the language of
// the string tables. Without a language argument, the language of GetUiLangId().

// The list line of one event; an empty line for a type or delay kind without a text.
QString FormatMacroEvent(const MacroEvent& event, LANGID language);
QString FormatMacroEvent(const MacroEvent& event);

// The action word of a two-bit press/release value: 1 "Down", 2 "Up", otherwise empty
// (a key) or "Click" for 3 (a button).
QString GetKeyActionText(int value, LANGID language);
QString GetButtonActionText(int value, LANGID language);

// "12 Items were recorded (1.5 sec)": the line above an event list.
QString FormatMacroSummary(int rows, std::int64_t totalDelayMs, LANGID language);
QString FormatMacroSummary(int rows, std::int64_t totalDelayMs);
