#include "platform/profile_settings.h"

#include "platform/safe_file.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSettings>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcProfile, "tolvarn.settings")

// Why the profile is to be left alone; empty when it may be used.
QString profileProblem() {
    const QString problem =
        settingsStoreProblem(QString::fromLatin1(kProfileOrganization), QCoreApplication::applicationName());
    if (!problem.isEmpty())
        qCWarning(lcProfile).noquote() << "Defaults are used:" << problem;
    return problem;
}

QSettings profile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kProfileOrganization),
                     QCoreApplication::applicationName());
}

QString key(const QString& section, const QString& entry) {
    return section + QLatin1Char('/') + entry;
}

} // namespace

QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) {
    if (!profileProblem().isEmpty())
        return defaultValue;
    return profile().value(key(section, entry), defaultValue).toString();
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    if (!profileProblem().isEmpty())
        return false;
    QSettings settings = profile();
    settings.setValue(key(section, entry), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace platform
