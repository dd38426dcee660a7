#pragma once

#include "macros/macro_list.h"
#include "platform/result.h"
#include "platform/win_types.h"

#include <cstddef>
#include <span>
#include <vector>

#include <QByteArray>
#include <QString>

// The macro file (".mac"): the PC macros as a little-endian image without magic, version or
// checksum. Int32 N, then N records of 556 + 16 x E bytes: the name as UTF-16LE in a
// zero-padded 512-byte field (it ends at the first zero code unit), the nine option words,
// the repeat word, int32 E and E events of 16 bytes.
//
// A file is read whole and checked before anything changes: counts must fit the bytes that
// follow them and no byte may be left over, so a damaged or foreign file is refused with a
// message and the list stays as it was. Files are written through a temporary file and a
// rename, readable by the user alone (recorded keystrokes may hold passwords).

inline constexpr std::size_t MACRO_FILE_COUNT_SIZE = 4;
inline constexpr std::size_t MACRO_NAME_FIELD_SIZE = 512;
inline constexpr std::size_t MACRO_NAME_FIELD_UNITS = MACRO_NAME_FIELD_SIZE / 2;
// The writer keeps the field's last code unit zero.
inline constexpr std::size_t MACRO_NAME_UNITS_WRITTEN_MAX = MACRO_NAME_FIELD_UNITS - 1;
inline constexpr std::size_t MACRO_RECORD_OPTIONS_OFFSET = MACRO_NAME_FIELD_SIZE;
inline constexpr std::size_t MACRO_RECORD_REPEAT_OFFSET =
    MACRO_RECORD_OPTIONS_OFFSET + 4 * MACRO_OPTION_COUNT;
inline constexpr std::size_t MACRO_RECORD_EVENT_COUNT_OFFSET = MACRO_RECORD_REPEAT_OFFSET + 4;
inline constexpr std::size_t MACRO_RECORD_HEAD_SIZE = MACRO_RECORD_EVENT_COUNT_OFFSET + 4;
static_assert(MACRO_RECORD_REPEAT_OFFSET == 548);
static_assert(MACRO_RECORD_HEAD_SIZE == 556);
// Larger files are refused unread: no list the program makes comes near it.
inline constexpr qint64 MACRO_FILE_SIZE_MAX = 256LL * 1024 * 1024;

// The file name in the program's data folder, the default name of SAVE AS, and where the
// macro manager remembers the file it uses.
inline constexpr char kMacroFileName[] = "TolvarnMacro.mac";
inline constexpr char kMacroSaveAsName[] = "VoskMacro.mac";
inline constexpr char kMacroProfileSection[] = "Path";
inline constexpr char kMacroProfileEntry[] = "Macro";

// The file image of the list. Names longer than 255 code units are cut, never inside a
// surrogate pair.
QByteArray EncodeMacroFile(std::span<const CMacro> macros);

// Every record, in file order, also those without a name; or what is wrong with the bytes.
using DecodedMacroFile = Result<std::vector<CMacro>>;
DecodedMacroFile DecodeMacroFile(std::span<const BYTE> bytes);

enum class MacroFileStatus {
    Done,
    Missing, // no such file: the list is unchanged (a first run has none)
    Failed,  // it could not be opened, read or written
    Damaged, // its bytes are not a macro file: the list is unchanged
};
// The message is for the user and names the file.
using MacroFileResult = Result<void, MacroFileStatus>;
// Done for a result that succeeded, else why it failed: for callers that tell each apart.
template <class T>
MacroFileStatus macroFileStatus(const Result<T, MacroFileStatus>& result) {
    return result ? MacroFileStatus::Done : *result.detail();
}

// Every record of the file, read and checked without touching any list: a worker's part of a
// load or a merge, which the list's thread finishes with TakeMacroFile or MergeMacroRecords.
using MacroFileRead = Result<std::vector<CMacro>, MacroFileStatus>;
MacroFileRead ReadMacroFile(const QString& path);
// Replaces the list with what was read; a failed read leaves it as it was.
MacroFileResult TakeMacroFile(MacroFileRead read, MacroList& macros);
// Puts each named record in place of the list's macro of that name, or appends it.
MacroFileResult MergeMacroRecords(const MacroFileRead& read, MacroList& macros);

// Writes the list to path, created or replaced as a whole.
MacroFileResult SaveMacroFile(const QString& path, const MacroList& macros);
// Replaces the list with the file's macros.
MacroFileResult LoadMacroFile(const QString& path, MacroList& macros);
// Puts each named macro of the file in place of the list's macro of that name, or appends
// it, in file order; records without a name are left out.
MacroFileResult MergeMacroFile(const QString& path, MacroList& macros);

// The macro file in the program's data folder (which is created when missing).
QString DefaultMacroFilePath();
// The remembered file when it names an existing file, otherwise the default one.
QString ChooseMacroFile(const QString& remembered);
// The remembered file of the application profile ("Path", "Macro"); empty when none.
QString RememberedMacroFile();
bool RememberMacroFile(const QString& path);
