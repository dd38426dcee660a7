#pragma once

#include "devicepage/data_file_dialog.h"
#include "keyboards/full_reprogram_block.h"

#include <optional>
#include <span>
#include <string_view>

#include <QString>

// ".QXK" key-map files: a FullReprogramBlock, byte for byte, with no header of its own. A
// file is taken only whole and valid, so that opening a wrong file changes nothing; saving
// goes through a temporary file that replaces the old one only when complete.

inline constexpr std::string_view QXK_SUFFIX = "QXK";
// The profile section where each page keeps the path of the file it saved last.
inline constexpr std::string_view QXK_PROFILE_SECTION = "Path";

// A page's own names for its files.
struct QxkPageFiles {
    std::string_view profileValue;      // in QXK_PROFILE_SECTION
    std::string_view defaultFileName;   // proposed when the page has saved nothing yet
    std::string_view filterDescription; // of the file dialogs' one filter, "*.QXK"
};

inline constexpr QxkPageFiles ZephykDataFiles{"ZephykData", "Zephyk.QXK", "Zephyk Data file"};
inline constexpr QxkPageFiles MarrowinDataFiles{"MarrowinData", "Marrowin.QXK", "Marrowin Data file"};

// The file dialogs' filter: "Zephyk Data file (*.QXK)".
QString QxkFileFilter(const QxkPageFiles& files);

// Open starts in the data folder and proposes the name of the file saved last, else the
// default name. Save proposes the file saved last in its own folder, else the default name
// in the data folder. lastSavedPath is the page's profile value, empty when it has none.
DataFileDialogStart QxkOpenDialogStart(const QString& lastSavedPath, const QString& dataFolder,
                                       const QxkPageFiles& files);
DataFileDialogStart QxkSaveDialogStart(const QString& lastSavedPath, const QString& dataFolder,
                                       const QxkPageFiles& files);

struct QxkReadResult {
    std::optional<FullReprogramBlock> block; // set only for a valid file
    QString message;                         // why the file was refused, for the user

    bool ok() const { return block.has_value(); }
};

// A valid file is exactly one block long, starts with the magic and counts at most 110
// records; anything else is refused with a message and no block.
QxkReadResult ParseQxkImage(std::span<const BYTE> bytes, const QString& fileName);
QxkReadResult ReadQxkFile(const QString& path);

struct QxkWriteResult {
    bool ok = false;
    QString message; // why nothing was saved, for the user; empty when ok
};

// Writes the block with its magic (a page that has not read its keyboard yet holds a block
// without one, and the file must open again). On failure an earlier file at path is left as
// it was and the page keeps the path it remembers.
QxkWriteResult WriteQxkFile(const QString& path, const FullReprogramBlock& block);
