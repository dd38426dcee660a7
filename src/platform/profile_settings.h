#pragma once

#include <QString>

namespace platform {

// The application profile: values by section and name, kept per user, in the settings file
// of the organisation "TOLVARNCONTROLCENTER" and the program's name. A write that fails
// keeps the earlier file and is told.
QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue = {});
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

inline constexpr char kProfileOrganization[] = "TOLVARNCONTROLCENTER";

} // namespace platform
