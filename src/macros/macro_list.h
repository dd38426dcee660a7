#pragma once

#include "macros/macro.h"
#include "platform/macro_name_codec.h"

#include <vector>

#include <QString>

// The list of PC macros and the rules by which macros are found, named and replaced. Every
// operation takes the list it works on; theMacros is the program's one list.

using MacroList = std::vector<CMacro>;

// The PC macros in the order the macro manager lists them.
extern MacroList theMacros;

// Index of the first macro other than skip whose name equals name exactly (case-sensitive,
// code unit by code unit); -1 when none. skip -1 skips nothing.
int FindMacroByName(const MacroList& list, int skip, const QString& name);
int FindMacroByName(int skip, const QString& name); // in theMacros

// prefix + n with the smallest n from 1 up that no macro of the list is named: "Macro " for
// a new macro, "Macro Copy " for a copy, "Macro Rec. " for a recording.
QString FirstFreeMacroName(const MacroList& list, const char* prefix);
inline constexpr char kNewMacroNamePrefix[] = "Macro ";
inline constexpr char kCopyMacroNamePrefix[] = "Macro Copy ";
inline constexpr char kRecordedMacroNamePrefix[] = "Macro Rec. ";

// Puts macro in place of the first macro of its name, or appends it when none has it (the
// merge of a macro file and the text import). Returns its index.
int PutMacroByName(MacroList& list, const CMacro& macro);

// Appends a copy of macro index under the first free copy name; returns the copy's index,
// -1 for an index outside the list.
int CopyMacroAt(MacroList& list, int index);

// Removes macro index; the later ones move up. False for an index outside the list.
bool DeleteMacroAt(MacroList& list, int index);

// The editor's check of a name on OK: empty names and names of another macro (all but
// skip) are refused with the text of the string table to show.
enum class MacroNameCheck { Accepted, Empty, Taken };
MacroNameCheck CheckMacroName(const MacroList& list, int skip, const QString& name);
QString MacroNameCheckText(MacroNameCheck check); // empty for Accepted

// Characters a name edit takes; together with FitMacroName the name then fits the 20-byte
// name field of a device macro.
inline constexpr int MACRO_NAME_EDIT_CHARS = 19;
// The name as a name edit keeps it: cut after its last whole character that fits in the
// 20-byte device name field in the code page of the interface language.
QString FitMacroName(const QString& name, platform::MacroNameCodePage codePage);
QString FitMacroName(const QString& name);
