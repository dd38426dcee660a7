#pragma once

#include <QString>

namespace platform {

// The system's words for an errno value, as the user sees them. Safe from any thread.
QString systemErrorText(int error);

} // namespace platform
