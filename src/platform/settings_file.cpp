#include "platform/settings_file.h"

#include "platform/prompts.h"
#include "platform/safe_file.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcSettingsFile, "tolvarn.settings")

// Keys without a section live in this one.
const QString kGeneralSection = QStringLiteral("General");

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// A key or section name as the file spells it: letters, digits, "_-." stand, "/" is "\", any
// other character is %XX or %UXXXX.
QByteArray escapeKey(const QString& key) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray result;
    for (const QChar character : key) {
        const char16_t c = character.unicode();
        if (c == u'/') {
            result += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                   c == u'_' || c == u'-' || c == u'.') {
            result += static_cast<char>(c);
        } else if (c <= 0xFF) {
            result += '%';
            result += digits[c >> 4];
            result += digits[c & 0xF];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += digits[(c >> shift) & 0xF];
        }
    }
    return result;
}

QString unescapeKey(const QByteArray& text) {
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        const bool wide = c == '%' && i + 1 < text.size() && text[i + 1] == 'U';
        const qsizetype start = i + (wide ? 2 : 1);
        const qsizetype length = wide ? 4 : 2;
        bool escaped = c == '%' && start + length <= text.size();
        for (qsizetype j = start; escaped && j < start + length; ++j)
            escaped = isHexDigit(text[j]);
        if (!escaped) {
            // Plain bytes up to the next escape, as UTF-8.
            qsizetype end = i + 1;
            while (end < text.size() && text[end] != '\\' && text[end] != '%')
                ++end;
            result += QString::fromUtf8(text.mid(i, end - i));
            i = end;
            continue;
        }
        char16_t value = 0;
        for (qsizetype j = start; j < start + length; ++j)
            value = static_cast<char16_t>(value * 16 + hexValue(text[j]));
        result += QChar(value);
        i = start + length;
    }
    return result;
}

// A text as QSettings writes it: escapes for quotes, backslashes and control characters,
// quoted where a comma, semicolon or equals sign or spaces at either end would change it.
QByteArray escapeText(const QString& text) {
    // A text that starts with "@" would read as one of QSettings' typed values.
    const QString stored = text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    QByteArray result;
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (const QChar character : stored) {
        const char16_t c = character.unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        if (escapeNextIfHex && c < 0x80 && isHexDigit(static_cast<char>(c))) {
            result += QByteArray("\\x") + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        case u'\0':
            result += "\\0";
            escapeNextIfHex = true;
            break;
        case u'\a':
            result += "\\a";
            break;
        case u'\b':
            result += "\\b";
            break;
        case u'\f':
            result += "\\f";
            break;
        case u'\n':
            result += "\\n";
            break;
        case u'\r':
            result += "\\r";
            break;
        case u'\t':
            result += "\\t";
            break;
        case u'\v':
            result += "\\v";
            break;
        case u'"':
            result += "\\\"";
            break;
        case u'\\':
            result += "\\\\";
            break;
        default:
            if (c <= 0x1F) {
                result += QByteArray("\\x") + QByteArray::number(c, 16);
                escapeNextIfHex = true;
            } else {
                result += QString(character).toUtf8();
            }
        }
    }
    if (needsQuotes || result.startsWith(' ') || result.endsWith(' '))
        return '"' + result + '"';
    return result;
}

// The texts of a stored value: one, or several for a list (commas outside quotes).
QStringList unescapeTexts(const QByteArray& raw) {
    QStringList texts;
    QString current;
    QByteArray plain; // UTF-8 bytes not yet added to current
    bool inQuotes = false;
    const auto flush = [&] {
        current += QString::fromUtf8(plain);
        plain.clear();
    };
    qsizetype i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        if (c == ',' && !inQuotes) {
            flush();
            texts += current;
            current.clear();
            ++i;
            while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
                ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= raw.size()) {
            plain += c;
            ++i;
            continue;
        }
        flush();
        const char code = raw[i + 1];
        i += 2;
        switch (code) {
        case 'a':
            current += QLatin1Char('\a');
            break;
        case 'b':
            current += QLatin1Char('\b');
            break;
        case 'f':
            current += QLatin1Char('\f');
            break;
        case 'n':
            current += QLatin1Char('\n');
            break;
        case 'r':
            current += QLatin1Char('\r');
            break;
        case 't':
            current += QLatin1Char('\t');
            break;
        case 'v':
            current += QLatin1Char('\v');
            break;
        case 'x': {
            char16_t value = 0;
            while (i < raw.size() && isHexDigit(raw[i]))
                value = static_cast<char16_t>(value * 16 + hexValue(raw[i++]));
            current += QChar(value);
            break;
        }
        default:
            if (code >= '0' && code <= '7') {
                char16_t value = static_cast<char16_t>(code - '0');
                for (int digits = 1; digits < 3 && i < raw.size() && raw[i] >= '0' && raw[i] <= '7'; ++digits)
                    value = static_cast<char16_t>(value * 8 + (raw[i++] - '0'));
                current += QChar(value);
            } else {
                // '"', '\\', '\'', '?' and any other stand for themselves.
                current += QLatin1Char(code);
            }
        }
    }
    flush();
    // The line was trimmed: blanks left at either end are the text's own (quoted or escaped).
    texts += current;
    return texts;
}

// One line of the file with its continuations joined and a comment cut off; equals is the
// position of the first "=" outside quotes, or -1.
struct IniLine {
    QByteArray text;
    qsizetype equals = -1;
};

std::vector<IniLine> splitLines(const QByteArray& data) {
    std::vector<IniLine> lines;
    IniLine line;
    bool inQuotes = false;
    bool comment = false;
    const auto finish = [&] {
        lines.push_back(std::move(line));
        line = IniLine();
        inQuotes = false;
        comment = false;
    };
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\n' || c == '\r') {
            finish();
            continue;
        }
        if (comment)
            continue;
        // A backslash that ends the file would carry a saved value over into the next line.
        if (c == '\\' && i + 1 == data.size())
            continue;
        if (c == '\\') {
            const char next = data[i + 1];
            if (next == '\n' || next == '\r') {
                // Goes on in the next line.
                i += (next == '\r' && i + 2 < data.size() && data[i + 2] == '\n') ? 2 : 1;
                continue;
            }
            line.text += c;
            line.text += next;
            ++i;
            continue;
        }
        if (c == ';' && !inQuotes) {
            comment = true;
            continue;
        }
        if (c == '"')
            inQuotes = !inQuotes;
        if (c == '=' && line.equals < 0)
            line.equals = line.text.size();
        line.text += c;
    }
    finish();
    return lines;
}

QString fullKey(const QString& section, const QString& key) {
    return section.isEmpty() ? key : section + QLatin1Char('/') + key;
}

// The value as QSettings would give it as a text: "@@" starts a text beginning with "@",
// "@ByteArray(...)" holds bytes; its other typed values are no text.
std::optional<QString> textOf(const QByteArray& raw) {
    const QStringList texts = unescapeTexts(raw);
    if (texts.size() != 1)
        return std::nullopt;
    const QString& text = texts.front();
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.startsWith(QStringLiteral("@@")))
        return text.mid(1);
    const QString bytes = QStringLiteral("@ByteArray(");
    if (text.startsWith(bytes) && text.endsWith(QLatin1Char(')')))
        return text.mid(bytes.size(), text.size() - bytes.size() - 1);
    return std::nullopt;
}

QByteArray encodeValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toString().toLatin1();
    default:
        return escapeText(value.toString());
    }
}

// Told once in a run: the next failures are only logged.
std::atomic<bool> g_failureTold = false;

std::atomic<bool> g_logOnly = false;

// Reads and saves of one file are one at a time in the program.
std::mutex g_changeMutex;

} // namespace

QString settingsFilePath(const QString& organization, const QString& application) {
    // QSettings reads a file when it is made: made for names that have no file, it reads
    // nothing and still says where the folder is.
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("tolvarn-path-probe-%1").arg(QCoreApplication::applicationPid()),
                          QStringLiteral("probe"));
    const QString folder = QFileInfo(QFileInfo(probe.fileName()).path()).path();
    return folder + QLatin1Char('/') + organization + QLatin1Char('/') + application +
           QStringLiteral(".conf");
}

SettingsFile::SettingsFile(const QString& organization, const QString& application)
    : SettingsFile(settingsFilePath(organization, application)) {}

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {
    read();
}

void SettingsFile::read() {
    const FileRead file = readRegularFile(m_path, kSettingsFileCap);
    if (file.status == FileReadStatus::Missing)
        return;
    if (file.status == FileReadStatus::TooLarge) {
        const QString aside = m_path + QStringLiteral(".too-large");
        QFile::remove(aside);
        const bool moved = QFile::rename(m_path, aside);
        qCWarning(lcSettingsFile).noquote()
            << QStringLiteral("The settings file \"%1\" is larger than %2 bytes; the program starts on its "
                              "defaults%3.")
                   .arg(m_path)
                   .arg(kSettingsFileCap)
                   .arg(moved ? QStringLiteral(" and the file is kept as \"%1\"").arg(aside) : QString());
        if (!moved) {
            m_usable = false;
            m_problem = file.error;
        }
        return;
    }
    if (!file.ok()) {
        m_usable = false;
        m_problem = QStringLiteral("the settings file \"%1\" was neither read nor replaced: %2")
                        .arg(m_path, file.error);
        qCWarning(lcSettingsFile).noquote() << "The program uses its default settings:" << m_problem;
        return;
    }
    QString section;
    for (const IniLine& line : splitLines(file.bytes)) {
        const QByteArray text = line.text.trimmed();
        if (text.isEmpty())
            continue;
        if (text.startsWith('[')) {
            const qsizetype end = text.lastIndexOf(']');
            if (end < 0)
                m_readWhole = false;
            const QString name = unescapeKey(text.mid(1, (end < 0 ? text.size() : end) - 1).trimmed());
            if (name.compare(kGeneralSection, Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare(QStringLiteral("%General"), Qt::CaseInsensitive) == 0)
                section = kGeneralSection;
            else
                section = name;
            continue;
        }
        if (line.equals < 0) {
            m_readWhole = false;
            continue;
        }
        const QString key = unescapeKey(line.text.left(line.equals).trimmed());
        if (key.isEmpty()) {
            m_readWhole = false;
            continue;
        }
        m_values[fullKey(section, key)] = line.text.mid(line.equals + 1).trimmed();
    }
    if (!m_readWhole)
        m_problem = QStringLiteral("the settings file \"%1\" holds lines that are no setting").arg(m_path);
}

std::optional<QString> SettingsFile::text(const QString& key) const {
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return textOf(found->second);
}

void SettingsFile::setValue(const QString& key, const QVariant& value) {
    m_values[key] = encodeValue(value);
}

QByteArray SettingsFile::encode() const {
    // Section by section, the keys without one first, as QSettings writes them.
    std::map<QString, std::vector<std::pair<QString, QByteArray>>> sections;
    for (const auto& [key, value] : m_values) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : key.left(slash);
        sections[section].emplace_back(slash < 0 ? key : key.mid(slash + 1), value);
    }
    QByteArray bytes;
    for (const auto& [section, entries] : sections) {
        if (!bytes.isEmpty())
            bytes += '\n';
        const QByteArray name =
            section.isEmpty() ? kGeneralSection.toLatin1()
                              : (section == kGeneralSection ? QByteArray("%General") : escapeKey(section));
        bytes += '[' + name + "]\n";
        for (const auto& [key, value] : entries)
            bytes += escapeKey(key) + '=' + value + '\n';
    }
    return bytes;
}

QString SettingsFile::save() const {
    if (!m_usable)
        return m_problem;
    const QString folder = QFileInfo(m_path).path();
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder \"%1\" cannot be made").arg(folder);
    return saveFileWhole(m_path, encode());
}

bool changeSettings(const QString& organization, const QString& application,
                    const std::map<QString, QVariant>& changes) {
    const std::lock_guard lock(g_changeMutex);
    SettingsFile file(organization, application);
    // Something that is no settings file stays as it is; reading it said so already.
    if (!file.usable()) {
        qCWarning(lcSettingsFile).noquote() << "Settings not saved:" << file.problem();
        return false;
    }
    for (const auto& [key, value] : changes)
        file.setValue(key, value);
    const QString why = file.save();
    if (why.isEmpty())
        return true;
    const QString message =
        QStringLiteral("The settings could not be saved to \"%1\" (%2). The settings saved before are kept.")
            .arg(file.path(), why);
    qCWarning(lcSettingsFile).noquote() << message;
    if (!g_failureTold.exchange(true) && !g_logOnly)
        prompts().message(message, PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

void logSettingsFailuresOnly() {
    g_logOnly = true;
}

void tellNextSettingsFailure() {
    g_failureTold = false;
    g_logOnly = false;
}

std::optional<QString> programSetting(const QString& key) {
    return SettingsFile(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication))
        .text(key);
}

} // namespace platform
