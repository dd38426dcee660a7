/*
 * Maps a profile section and entry onto one settings key, section, a slash, then entry, so section
 * "Main" with entry "Lang" becomes "Main/Lang".
 */
#include "platform/profile_settings.h"

#include "platform/settings_file.h"

#include <QCoreApplication>

namespace platform {
namespace {

QString key(const QString& section, const QString& entry) {
    return section + QLatin1Char('/') + entry;
}

QString organization() {
    return QString::fromLatin1(kProfileOrganization);
}

} // namespace

// Reads through a new SettingsFile on each call; a key with no text gives defaultValue.
QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) {
    return SettingsFile(organization(), QCoreApplication::applicationName())
        .text(key(section, entry))
        .value_or(defaultValue);
}

// Hands changeSettings the one key and value and returns its answer.
bool WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    return changeSettings(organization(), QCoreApplication::applicationName(),
                          {{key(section, entry), value}});
}

} // namespace platform
