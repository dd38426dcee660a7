#include "platform/system_error.h"

#include <cstring>

namespace platform {

QString systemErrorText(int error) {
    char buffer[256] = {};
    // The GNU strerror_r hands back either its own static text or buffer, never a shared one.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

} // namespace platform
