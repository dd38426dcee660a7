/*
 * Manages the XDG autostart entry that starts the program at login. The writer builds the Exec
 * value in two layers: it quotes the path in double quotes, then escapes the result as a desktop
 * string value. The readers peel those layers off in reverse. desktopEntryValue finds the raw
 * value in [Desktop Entry], unescapeStringValue undoes the string escapes, and
 * autostartExecProgram strips the quotes and the "%%" doubling. Every reader opens the file afresh
 * through autostartEntryText and keeps no state between calls. Hidden=true switches the entry off
 * for both readers; X-GNOME-Autostart-enabled=false does so only for autostartEntryStartsProgram.
 */
#include "platform/autostart.h"

#include "platform/safe_file.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {

// The value of key in the [Desktop Entry] group; empty when it is not there.
QString desktopEntryValue(const QString& text, const QString& key) {
    // Any group header resets this flag, so a key of the same name under another group such as a
    // desktop action is not taken.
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
        // equals > 0 skips lines that begin with '='. The first matching line wins, and a later
        // duplicate key is never seen. For example, "Exec = a b" gives the key "Exec" and the
        // value "a b".
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

bool isTrue(const QString& value) {
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool isFalse(const QString& value) {
    return value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

// The entry's text, or nothing when there is no readable entry.
std::optional<QString> autostartEntryText() {
    // A TooLarge read is still parsed from whatever bytes it carries; any other failed read counts
    // as no entry.
    const FileRead read = readRegularFile(autostartEntryPath(), 64 * 1024);
    if (!read.ok() && read.status != FileReadStatus::TooLarge)
        return std::nullopt;
    return QString::fromUtf8(read.bytes);
}

// Undoes the escapes of a string value: \s, \n, \t, \r and \\.
QString unescapeStringValue(const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar character = value.at(i);
        // A backslash that is the last character has nothing to escape and is kept as it is.
        if (character != QLatin1Char('\\') || i + 1 == value.size()) {
            text += character;
            continue;
        }
        // For an unknown escape the backslash is dropped and the next character is kept, so "\\"
        // yields one backslash.
        const QChar next = value.at(++i);
        if (next == QLatin1Char('s'))
            text += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            text += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            text += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            text += QLatin1Char('\r');
        else
            text += next;
    }
    return text;
}

bool sameProgram(const QString& one, const QString& other) {
    if (one == other)
        return true;
    // canonicalFilePath resolves symbolic links and is empty for a file that does not exist, so
    // two differing paths to a missing file never match.
    const QString canonical = QFileInfo(one).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

} // namespace

QString autostartEntryPath() {
    // Read afresh each time, so XDG_CONFIG_HOME set at run time counts.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With a config location of "/home/u/.config" this gives
    // "/home/u/.config/autostart/Dorlanite.desktop".
    return config + QStringLiteral("/autostart/") + QLatin1String(kAutostartFileName);
}

// Example: the path /opt/a$b%c becomes "/opt/a\$b%c" after quoting and "/opt/a\\$b%%c" after
// escaping, so the result is "/opt/a\\$b%%c" /hide.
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
    // The doubling must come after the quoting backslashes are added and before \n, \r and \t are
    // written. Otherwise the backslashes of those escapes would be doubled too.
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
    const std::optional<QString> text = autostartEntryText();
    // Only Hidden is checked here; an entry with X-GNOME-Autostart-enabled=false still returns its
    // Exec value.
    if (!text || isTrue(desktopEntryValue(*text, QStringLiteral("Hidden"))))
        return {};
    return desktopEntryValue(*text, QStringLiteral("Exec"));
}

QString autostartExecProgram(const QString& execLine) {
    // Tracing the example from autostartExecLine: unescaping gives "/opt/a\$b%%c" /hide. The quote
    // loop then takes $ as it is, giving /opt/a$b%%c, and the final replace turns this into
    // /opt/a$b%c.
    const QString line = unescapeStringValue(execLine).trimmed();
    QString program;
    if (!line.startsWith(QLatin1Char('"'))) {
        // An unquoted program ends at the first space, so an unquoted path that contains spaces is
        // cut there.
        program = line.section(QLatin1Char(' '), 0, 0);
    } else {
        // Inside the quotes a backslash takes the next character as it is.
        qsizetype i = 1;
        for (; i < line.size() && line.at(i) != QLatin1Char('"'); ++i) {
            // The i + 1 check keeps a trailing backslash from stepping past the end; such a
            // backslash is taken as an ordinary character.
            if (line.at(i) == QLatin1Char('\\') && i + 1 < line.size())
                ++i;
            program += line.at(i);
        }
        if (i == line.size())
            return {}; // no closing quote
    }
    // The "%%" reversal runs on both branches, so it also applies to an unquoted program.
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

bool autostartEntryStartsProgram(const QString& programPath) {
    const std::optional<QString> text = autostartEntryText();
    if (!text || isTrue(desktopEntryValue(*text, QStringLiteral("Hidden"))) ||
        isFalse(desktopEntryValue(*text, QStringLiteral("X-GNOME-Autostart-enabled"))))
        return false;
    const QString program = autostartExecProgram(desktopEntryValue(*text, QStringLiteral("Exec")));
    // An Exec line that names no program never matches, even when programPath is empty too.
    return !program.isEmpty() && sameProgram(program, programPath);
}

bool writeAutostartEntry(const QString& programPath, QString* error) {
    const QString path = autostartEntryPath();
    // mkpath also creates any missing parents of the autostart folder and succeeds when the folder
    // already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error != nullptr)
            *error = QStringLiteral("The folder %1 cannot be created.").arg(QFileInfo(path).absolutePath());
        return false;
    }
    // TOLVARN_APP_ID is a string-literal macro joined into the template at compile time. The %1 is
    // filled once with the escaped Exec value.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tolvarn Control Center\n"
                                         "Exec=%1\n"
                                         "Icon=" TOLVARN_APP_ID "\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(autostartExecLine(programPath));
    // saveFileWhole returns an empty string on success and a message otherwise.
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
    // An entry that is already absent counts as success without any attempt to remove it.
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace platform
