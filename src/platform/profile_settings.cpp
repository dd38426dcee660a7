#include "platform/profile_settings.h"

#include <QCoreApplication>
#include <QSettings>

namespace platform {
namespace {

QSettings profile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kProfileOrganization),
                     QCoreApplication::applicationName());
}

QString key(const QString& section, const QString& entry) {
    return section + QLatin1Char('/') + entry;
}

} // namespace

QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) {
    return profile().value(key(section, entry), defaultValue).toString();
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    QSettings settings = profile();
    settings.setValue(key(section, entry), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace platform
