#pragma once

#include "keyboards/split_reprogram_block.h"

#include <string_view>

#include <QString>

// ".QXD" files: one layer's SplitReprogramBlock, byte for byte, with no header of its own,
// read and written by ReadRecordFile and WriteRecordFile with SPLIT_RECORD_LAYOUT. Here: the
// names the page gives its files.

inline constexpr std::string_view QXD_SUFFIX = "QXD";

// Where the page keeps the paths of its files: OPEN starts from the first value (which the
// page never writes), SAVE from the second, and SAVE writes the second.
inline constexpr std::string_view QXD_PROFILE_SECTION = "Path";
inline constexpr std::string_view QXD_OPEN_PROFILE_VALUE = "DorlaniteData";
inline constexpr std::string_view QXD_SAVE_PROFILE_VALUE = "TolvarnControlCenterData";

// The names the dialogs propose when the profile has none.
inline constexpr std::string_view QXD_OPEN_DEFAULT_NAME = "Layer.QXD";
inline constexpr std::string_view QXD_SAVE_DEFAULT_NAME = "layer.QXD";

// The dialogs' one filter each: "TolvarnControlCenter Data file (*.QXD)" to open,
// "TolvarnControlCenterData file (*.QXD)" to save.
QString QxdOpenFilter();
QString QxdSaveFilter();
