#pragma once

#include <cstdint>

#include <QString>

namespace platform {

// value in upper-case hex, zero-padded to digits: the form the data folder's file names use.
inline QString upperHex(std::uint32_t value, int digits) {
    return QString::number(value, 16).rightJustified(digits, QLatin1Char('0')).toUpper();
}

} // namespace platform
