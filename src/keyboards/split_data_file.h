#pragma once

#include "keyboards/split_reprogram_block.h"

#include <optional>
#include <span>
#include <string_view>

#include <QString>

// ".QXD" files: one layer's SplitReprogramBlock, byte for byte, with no header of its own.
// A file is taken only whole and valid, so that opening a wrong file changes no block;
// saving goes through a temporary file that replaces the old one only when complete.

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

enum class QxdReadStatus {
    Ok,
    CannotOpen,     // missing, unreadable, or a read error
    WrongSize,      // not exactly one block long (a short file included)
    NotSplitData,   // no "REPROGRAM01" at its start
    TooManyRecords, // a count over 100
};

struct QxdReadResult {
    QxdReadStatus status = QxdReadStatus::CannotOpen;
    std::optional<SplitReprogramBlock> block; // set only for a valid file
    QString message;                          // why the file was refused, for the user

    bool ok() const { return block.has_value(); }
};

// A valid file is exactly one block long, starts with the magic and counts at most 100
// records; anything else is refused with a message and no block. fileName goes into the
// message.
QxdReadResult ParseQxdImage(std::span<const BYTE> bytes, const QString& fileName);
QxdReadResult ReadQxdFile(const QString& path);

// The bytes a file holds for a block: the block with its magic (a layer not read from the
// keyboard yet has none), and with a count of 0 when the block's count is over 100, as the
// page then shows no records. So every file written opens again as the layer it showed.
SplitReprogramImage QxdFileImage(const SplitReprogramBlock& block);

struct QxdWriteResult {
    bool ok = false;
    QString message; // why nothing was saved, for the user; empty when ok
};

// Writes QxdFileImage(block). On failure an earlier file at path is left as it was, and the
// page keeps the path it remembers.
QxdWriteResult WriteQxdFile(const QString& path, const SplitReprogramBlock& block);
