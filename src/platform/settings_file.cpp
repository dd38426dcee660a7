#include "platform/settings_file.h"

#include "platform/prompts.h"
#include "platform/safe_file.h"
#include "platform/system_error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcSettingsFile, "tolvarn.settings")

// Files set aside beside a settings file at most; then it is left where it is.
constexpr int kMostSetAside = 100;

// Where the private copies lie: in memory where the system offers room for files there, as
// every read of the settings makes one and a disk may wait for each one it deletes.
QString privateCopyPlace() {
    static const QString place = [] {
        constexpr qint64 kRoomNeeded = 16 << 20;
        const QFileInfo memory(QStringLiteral("/dev/shm"));
        const bool usable = memory.isDir() && memory.isWritable() &&
                            QStorageInfo(memory.filePath()).bytesAvailable() >= kRoomNeeded;
        return usable ? memory.filePath() : QDir::tempPath();
    }();
    return place;
}

// QSettings reads and writes the INI text, on a private copy: it opens the file it is given
// as it finds it (a pipe there hangs the program) and writes it in place (a full disk left it
// empty), so it never sees the file itself. The copy lies in a folder of its own that only
// this user can enter, and goes with it.
class PrivateCopy {
public:
    PrivateCopy() : m_folder(privateCopyPlace() + QStringLiteral("/tolvarn-settings-XXXXXX")) {}
    bool valid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.filePath(QStringLiteral("settings.ini")); }
    QString error() const { return m_folder.errorString(); }

private:
    QTemporaryDir m_folder;
};

// A key as QSettings takes it: no slash at either end, none doubled.
QString normalizedKey(const QString& key) {
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool writePrivateFile(const QString& path, const QByteArray& bytes, QString& why) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = systemErrorText(errno);
        return false;
    }
    int error = 0;
    const bool written = writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), error);
    ::close(fd);
    if (!written)
        why = systemErrorText(error);
    return written;
}

// INI text for values, as QSettings writes it; nullopt with why when it cannot be had.
std::optional<QByteArray> encodeIni(const std::map<QString, QVariant>& values, QString& why) {
    if (values.empty())
        return QByteArray();
    const PrivateCopy copy;
    if (!copy.valid()) {
        why = QStringLiteral("no private temporary folder: %1").arg(copy.error());
        return std::nullopt;
    }
    {
        QSettings settings(copy.path(), QSettings::IniFormat);
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            why = QStringLiteral("the settings could not be put into words");
            return std::nullopt;
        }
    }
    const FileRead written = readRegularFile(copy.path(), kSettingsFileCap);
    if (written.status == FileReadStatus::TooLarge) {
        why = QStringLiteral("the settings would be larger than %1 bytes").arg(kSettingsFileCap);
        return std::nullopt;
    }
    if (!written.ok()) {
        why = written.error;
        return std::nullopt;
    }
    // QSettings says nothing of a write that failed half-way (a full temporary folder, a file
    // size limit): the words count only when they give back every value.
    QString unread;
    const std::optional<DecodedSettings> back = decodeSettingsText(written.bytes, unread);
    const auto same = [](const std::pair<const QString, QVariant>& a,
                         const std::pair<const QString, QVariant>& b) {
        // A number that is no number (NaN) is still the same.
        return a.first == b.first && (a.second == b.second || a.second.toString() == b.second.toString());
    };
    if (!back || !back->whole ||
        !std::equal(values.begin(), values.end(), back->values.begin(), back->values.end(), same)) {
        why = QStringLiteral("the settings could not be written whole to a temporary file");
        return std::nullopt;
    }
    return written.bytes;
}

// The value as a text: a text, bytes as UTF-8 or a number; a list or another type is none.
std::optional<QString> textOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toString();
    default:
        return std::nullopt;
    }
}

// Moves a file too large to be one aside, next to it, never over an earlier one: to
// "<name>.too-large", else "<name>.too-large.2" and so on. Empty with why when it stays;
// empty without why when it went meanwhile (another reader moved it).
QString setAside(const QString& path, QString& why) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    const QByteArray from = QFile::encodeName(path);
    struct stat status {};
    // Gone, or no longer too large: another reader, or a save, came first.
    if (::stat(from.constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size <= kSettingsFileCap)
        return {};
    for (int number = 1; number <= kMostSetAside; ++number) {
        const QString aside = path + QStringLiteral(".too-large") +
                              (number == 1 ? QString() : QStringLiteral(".%1").arg(number));
        const QByteArray to = QFile::encodeName(aside);
        int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot rename without replacing: a new name, then the old goes.
            result = ::link(from.constData(), to.constData());
            if (result == 0)
                ::unlink(from.constData());
        }
        if (result == 0)
            return aside;
        if (errno == ENOENT)
            return {};
        if (errno != EEXIST) {
            why = systemErrorText(errno);
            return {};
        }
    }
    why = QStringLiteral("%1 earlier files are set aside beside it").arg(kMostSetAside);
    return {};
}

// Told once in a run: the next failures are only logged.
std::atomic<bool> g_failureTold = false;

std::atomic<bool> g_logOnly = false;

// Reads and saves of one file are one at a time in the program.
std::mutex g_changeMutex;

// Settings files that cannot be used are told once per file and run; while held (the start,
// until the first window is on screen) the messages wait.
std::mutex g_unusableMutex;
std::set<QString> g_unusableTold;
bool g_holding = false;
QStringList g_held;

void showSettingsMessage(const QString& text) {
    if (g_logOnly)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        prompts().message(text, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    // From the event loop: a read or a save may hold the settings' lock here, and a message
    // box on this thread would run the loop, which may come to a save.
    QMetaObject::invokeMethod(
        application,
        [text] {
            if (!g_logOnly)
                prompts().message(text, PromptButtons::Ok, PromptIcon::Warning);
        },
        Qt::QueuedConnection);
}

// problem: "the settings file ... : why".
QString unusableText(const QString& problem) {
    return problem.left(1).toUpper() + problem.mid(1) +
           QStringLiteral(".\n\nThe program runs on its default settings and keeps none of their changes "
                          "in this run.");
}

void tellUnusable(const QString& path, const QString& text) {
    qCWarning(lcSettingsFile).noquote() << text;
    {
        const std::lock_guard lock(g_unusableMutex);
        if (!g_unusableTold.insert(path).second)
            return;
        if (g_holding) {
            g_held.append(text);
            return;
        }
    }
    showSettingsMessage(text);
}

} // namespace

std::optional<DecodedSettings> decodeSettingsText(const QByteArray& bytes, QString& why) {
    DecodedSettings decoded;
    if (bytes.isEmpty())
        return decoded;
    const PrivateCopy copy;
    if (!copy.valid()) {
        why = QStringLiteral("no private temporary folder: %1").arg(copy.error());
        return std::nullopt;
    }
    if (!writePrivateFile(copy.path(), bytes, why))
        return std::nullopt;
    const QSettings settings(copy.path(), QSettings::IniFormat);
    for (const QString& key : settings.allKeys()) {
        // QSettings lists a key ending in "/" as it stands, but finds its value only under
        // the key without it; what it cannot give (@Invalid()) holds no setting.
        const QString normal = normalizedKey(key);
        if (normal.isEmpty())
            continue; // "=" alone, or slashes: no key to find a value by
        const QVariant value = settings.value(key);
        if (value.isValid())
            decoded.values[normal] = value;
    }
    decoded.whole = settings.status() == QSettings::NoError;
    return decoded;
}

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
    const QString shown = QDir::toNativeSeparators(m_path);
    if (file.status == FileReadStatus::TooLarge) {
        QString why;
        const QString aside = setAside(m_path, why);
        if (!why.isEmpty()) {
            m_usable = false;
            m_problem =
                QStringLiteral("the settings file \"%1\" is larger than %2 bytes and could not be set "
                               "aside: %3")
                    .arg(shown)
                    .arg(kSettingsFileCap)
                    .arg(why);
            tellUnusable(m_path, unusableText(m_problem));
            return;
        }
        if (!aside.isEmpty()) {
            tellUnusable(m_path,
                         QStringLiteral("The settings file \"%1\" is larger than %2 bytes, more than any "
                                        "settings take. It is kept as \"%3\", and the program starts on "
                                        "its default settings.")
                             .arg(shown)
                             .arg(kSettingsFileCap)
                             .arg(QDir::toNativeSeparators(aside)));
        }
        return;
    }
    if (!file.ok()) {
        m_usable = false;
        m_problem = QStringLiteral("the settings file \"%1\" was neither read nor replaced: %2")
                        .arg(shown, file.error);
        tellUnusable(m_path, unusableText(m_problem));
        return;
    }
    QString why;
    std::optional<DecodedSettings> decoded = decodeSettingsText(file.bytes, why);
    if (!decoded) {
        m_usable = false;
        m_problem =
            QStringLiteral("the settings file \"%1\" was neither read nor replaced: %2").arg(shown, why);
        qCWarning(lcSettingsFile).noquote() << "The program uses its default settings:" << m_problem;
        return;
    }
    m_values = std::move(decoded->values);
    m_readWhole = decoded->whole;
    if (!m_readWhole)
        m_problem = QStringLiteral("the settings file \"%1\" holds lines that are no setting").arg(shown);
}

std::optional<QString> SettingsFile::text(const QString& key) const {
    const auto found = m_values.find(normalizedKey(key));
    if (found == m_values.end())
        return std::nullopt;
    return textOf(found->second);
}

QStringList SettingsFile::keys() const {
    QStringList keys;
    for (const auto& entry : m_values)
        keys.append(entry.first);
    return keys;
}

QVariant SettingsFile::value(const QString& key) const {
    const auto found = m_values.find(normalizedKey(key));
    return found == m_values.end() ? QVariant() : found->second;
}

void SettingsFile::setValue(const QString& key, const QVariant& value) {
    const QString normal = normalizedKey(key);
    if (!normal.isEmpty())
        m_values[normal] = value;
}

QByteArray SettingsFile::encode() const {
    QString why;
    return encodeIni(m_values, why).value_or(QByteArray());
}

QString SettingsFile::save() const {
    if (!m_usable)
        return m_problem;
    QString why;
    const std::optional<QByteArray> bytes = encodeIni(m_values, why);
    if (!bytes)
        return why;
    const QString folder = QFileInfo(m_path).path();
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder \"%1\" cannot be made").arg(folder);
    return saveFileWhole(m_path, *bytes);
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
            .arg(QDir::toNativeSeparators(file.path()), why);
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
    const std::lock_guard lock(g_unusableMutex);
    g_unusableTold.clear();
}

void holdSettingsMessages() {
    const std::lock_guard lock(g_unusableMutex);
    g_holding = true;
}

void releaseSettingsMessages() {
    QStringList held;
    {
        const std::lock_guard lock(g_unusableMutex);
        g_holding = false;
        held.swap(g_held);
    }
    for (const QString& text : held)
        showSettingsMessage(text);
}

std::optional<QString> programSetting(const QString& key) {
    return SettingsFile(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication))
        .text(key);
}

} // namespace platform
