#pragma once

#include "macros/macro_file.h"
#include "macros/macro_list.h"

#include <vector>

#include <QString>
#include <QStringList>

// The text import (".mcr", the export of an outside macro recorder): one action per line,
// fields separated by ':'. Field 0, upper-cased, chooses the kind by what it contains, tested
// in this order:
//   MOUSE     x (field 1, after its last 'C'), y (field 2), action (field 3, case-sensitive:
//             LeftButtonDown/Up, RightButtonDown/Up, MiddleButtonDown/Up, Wheel with the delta in
//             field 4, Click, RightClick); the position is carried, not moved to;
//   DELAY     milliseconds after the line's last blank;
//   KEYBOARD  the short key name of the US key table (field 1, exact), the action after the
//             line's last ':' (KEYDOWN, KEYUP or KEYPRESS, any case).
// Other lines, and mouse and key actions that are not among these, are passed over. A key
// name that matches no key repeats the last key that matched. Lines of these kinds that cannot
// be read (a delay without a number of milliseconds, or a negative one; a key line before any
// key matched, or without a ':' before its action) add nothing and are listed.

inline constexpr qint64 MCR_FILE_SIZE_MAX = 32LL * 1024 * 1024;
inline constexpr std::int32_t MCR_SPLIT_DELAY_MS = 100; // between the halves of a click or key press

struct McrParse {
    CMacro macro;                  // the new macro: start event, then the lines' events
    std::vector<int> skippedLines; // 1-based numbers of lines that added nothing
    QString firstSkippedLine;      // the text of the first of them
};
McrParse ParseMcrLines(const QString& macroName, const QStringList& lines);

// The macro's name: the file name without its folder, cut at its last '.'.
QString McrMacroName(const QString& path);

struct McrImport {
    int index = -1;                // where the macro went in the list
    std::vector<int> skippedLines; // as McrParse
    QString firstSkippedLine;
};
// What the user is told of the lines of an import that could not be read: how many, and the
// first; empty when there are none.
QString McrSkippedLinesText(const QString& path, const McrImport& imported);
// Missing, Failed or Damaged (too large) leave the list as it was.
using McrImportResult = Result<McrImport, MacroFileStatus>;
// The file's macro, read and parsed without touching any list: a worker's part of an import.
using McrFileRead = Result<McrParse, MacroFileStatus>;
McrFileRead ReadMcrFile(const QString& path);
// Puts a macro read from path in place of the list's macro of that name, or appends it.
McrImportResult PlaceMcrMacro(McrFileRead read, MacroList& macros);
// Reads the file and puts its macro in place of the list's macro of that name, or appends it.
// Nothing is saved.
McrImportResult ImportMcrFile(const QString& path, MacroList& macros);
