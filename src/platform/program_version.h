#pragma once

#include "platform/win_types.h"

#include <QString>

// The program's own version: major << 16 | minor << 8 | patch, read 1.29.
inline constexpr DWORD PROGRAM_VERSION = 0x010209;

// "%d.%d%d" of the three version bytes, as the windows paint it.
inline QString programVersionText(DWORD version = PROGRAM_VERSION) {
    return QStringLiteral("%1.%2%3")
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}
