#pragma once

#include "devicepage/data_file_dialog.h"
#include "keyboards/full_reprogram_block.h"

#include <string_view>

#include <QString>

// ".QXK" key-map files: a FullReprogramBlock, byte for byte, with no header of its own, read
// and written by ReadRecordFile and WriteRecordFile with FULL_RECORD_LAYOUT. Here: the names
// the pages give their files.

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
