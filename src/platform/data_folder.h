#pragma once

#include <QString>

namespace platform {

// The program's data folder, "TOLVARNCONTROLCENTER" in the user's documents folder
// (without a trailing separator), created when missing. Without a documents folder the
// name stands alone and is taken relative to the current directory.
QString documentsDataFolder();

inline constexpr char kDataFolderName[] = "TOLVARNCONTROLCENTER";

} // namespace platform
