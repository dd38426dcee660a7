#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The application profile: values by section and name, kept per user. The store is the
// one QSettings gives the organisation "TOLVARNCONTROLCENTER" and the program's name (an
// INI file under the user's configuration folder on Linux).
QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue = {});
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

inline constexpr char kProfileOrganization[] = "TOLVARNCONTROLCENTER";

} // namespace platform
