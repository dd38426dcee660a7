#include "platform/autostart.h"

#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {

// The value of key in the [Desktop Entry] group; empty when it is not there.
QString desktopEntryValue(const QString& text, const QString& key) {
    bool inEntryGroup = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntryGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntryGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace

QString autostartEntryPath() {
    // Read afresh each time, so XDG_CONFIG_HOME set at run time counts.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + QLatin1String(kAutostartFileName);
}

QString autostartExecLine(const QString& programPath) {
    // Inside double quotes, '"', '`', '$' and '\' take a backslash; the value is then
    // escaped as a string value (each '\' doubled again), and '%' is doubled for Exec.
    QString quoted;
    for (const QChar character : programPath) {
        if (character == QLatin1Char('"') || character == QLatin1Char('`') || character == QLatin1Char('$') ||
            character == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += character;
    }
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // Line breaks and tabs as string escapes: a raw one would end the Exec line and start
    // a line of the path's own making.
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    quoted.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    quoted.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QStringLiteral("\" /hide");
}

QString readAutostartEntry() {
    const FileRead read = readRegularFile(autostartEntryPath(), 64 * 1024);
    if (!read.ok() && read.status != FileReadStatus::TooLarge)
        return {};
    const QString text = QString::fromUtf8(read.bytes);
    if (desktopEntryValue(text, QStringLiteral("Hidden"))
            .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return {};
    return desktopEntryValue(text, QStringLiteral("Exec"));
}

bool writeAutostartEntry(const QString& programPath, QString* error) {
    const QString path = autostartEntryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error != nullptr)
            *error = QStringLiteral("The folder %1 cannot be created.").arg(QFileInfo(path).absolutePath());
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tolvarn Control Center\n"
                                         "Exec=%1\n"
                                         "Icon=" TOLVARN_APP_ID "\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(autostartExecLine(programPath));
    const QString why = saveFileWhole(path, entry.toUtf8());
    if (!why.isEmpty()) {
        if (error != nullptr)
            *error = why;
        return false;
    }
    return true;
}

bool removeAutostartEntry() {
    const QString path = autostartEntryPath();
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace platform
