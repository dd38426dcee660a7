#include "platform/settings_file.h"

#include "platform/prompts.h"
#include "platform/safe_file.h"
#include "platform/system_error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcSettingsFile, "tolvarn.settings")

// Files set aside beside a settings file at most; then it is left where it is.
constexpr int kMostSetAside = 100;

std::mutex g_placeMutex;
QString g_placeForTesting;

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
    const std::lock_guard lock(g_placeMutex);
    return g_placeForTesting.isEmpty() ? place : g_placeForTesting;
}

// A private copy's folder names the process that made it, so that what a killed process left
// can be told from what a running one still uses.
const QString kPrivateCopyPrefix = QStringLiteral("tolvarn-settings-");

// QSettings reads and writes the INI text, on a private copy: it opens the file it is given
// as it finds it (a pipe there hangs the program) and writes it in place (a full disk left it
// empty), so it never sees the file itself. The copy lies in a folder of its own that only
// this user can enter, and goes with it.
class PrivateCopy {
public:
    PrivateCopy()
        : m_place(privateCopyPlace()),
          m_folder(m_place + QLatin1Char('/') + kPrivateCopyPrefix +
                   QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")) {}
    bool valid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.filePath(QStringLiteral("settings.ini")); }
    // Why there is no copy, naming the folder it was to be made in.
    QString failure(const QString& why) const {
        return QStringLiteral("no private copy could be made in the temporary folder \"%1\": %2")
            .arg(QDir::toNativeSeparators(m_place), why);
    }
    QString error() const { return failure(m_folder.errorString()); }
    // What went wrong in the copy, naming its folder.
    QString fault(const QString& what) const {
        return QStringLiteral("%1 in a private copy in the temporary folder \"%2\"")
            .arg(what, QDir::toNativeSeparators(m_place));
    }

private:
    QString m_place;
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

bool isList(const QVariant& value) {
    return value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList;
}

// The value as QDataStream writes it; empty when it has no such form.
QByteArray streamed(const QVariant& value) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return stream.status() == QDataStream::Ok ? bytes : QByteArray();
}

// INI text for values, as QSettings writes it; nullopt with why when it cannot be had, and
// inCopy set when the private copy is what failed.
std::optional<QByteArray> encodeIni(const std::map<QString, QVariant>& values, QString& why, bool& inCopy) {
    inCopy = false;
    // QSettings writes a list of none as a value that reads as none ("@Invalid()"), which
    // the next save would drop: it is left out at once.
    const auto empty = [](const auto& entry) {
        return isList(entry.second) && entry.second.toList().isEmpty();
    };
    if (std::all_of(values.begin(), values.end(), empty))
        return QByteArray();
    inCopy = true;
    const PrivateCopy copy;
    if (!copy.valid()) {
        why = copy.error();
        return std::nullopt;
    }
    {
        QSettings settings(copy.path(), QSettings::IniFormat);
        for (const auto& entry : values) {
            if (!empty(entry))
                settings.setValue(entry.first, entry.second);
        }
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            why = copy.fault(QStringLiteral("the settings could not be put into words"));
            return std::nullopt;
        }
    }
    const FileRead written = readRegularFile(copy.path(), kSettingsFileCap);
    if (written.status == FileReadStatus::TooLarge) {
        inCopy = false;
        why = QStringLiteral("the settings would be larger than %1 bytes").arg(kSettingsFileCap);
        return std::nullopt;
    }
    if (!written.ok()) {
        why = copy.fault(QStringLiteral("the settings could not be read back (%1)").arg(written.error));
        return std::nullopt;
    }
    // QSettings says nothing of a write that failed half-way (a full temporary folder, a file
    // size limit): the words count only when they give back every value, and nothing else.
    QString unread;
    const std::optional<DecodedSettings> back = decodeSettingsText(written.bytes, unread);
    const auto whole = [&] {
        if (!back || !back->whole)
            return false;
        const bool noneAdded = std::all_of(back->values.begin(), back->values.end(),
                                           [&](const auto& entry) { return values.count(entry.first) == 1; });
        return noneAdded && std::all_of(values.begin(), values.end(), [&](const auto& entry) {
                   const auto found = back->values.find(entry.first);
                   return sameSettingValue(entry.second,
                                           found == back->values.end() ? QVariant() : found->second);
               });
    };
    if (!whole()) {
        why = copy.fault(QStringLiteral("the settings could not be written whole"));
        return std::nullopt;
    }
    inCopy = false;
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

std::atomic<bool> g_logOnly = false;

// Reads and saves of one file are one at a time in the program.
std::mutex g_changeMutex;

// Each message about the settings files is told once per run for what it is about (a file, the
// private copies' folder, failed saves); while held (the start, until the first window is on
// screen) the messages wait.
std::mutex g_tellMutex;
std::set<QString> g_unusableTold;
// Files whose keys with odd slashes were told.
std::set<QString> g_droppedTold;
// Failed saves other than the private copy's: told once in a run, the next only logged.
std::set<QString> g_failedSaveTold;
bool g_holding = false;
struct HeldMessage {
    const std::set<QString>* told;
    QString about;
    QString text;
};
std::vector<HeldMessage> g_held;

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

enum class Shown {
    FromTheLoop, // the caller may hold the settings' lock
    Now,         // no lock held: also after the event loop has ended (a save at the end)
};

// Tells text once in a run for about in told. replacing: when it was told already and its
// message still waits, text takes its place (a later word on the same thing).
void tellOnce(std::set<QString>& told, const QString& about, const QString& text, Shown shown,
              bool replacing = false) {
    {
        const std::lock_guard lock(g_tellMutex);
        if (!told.insert(about).second) {
            if (replacing) {
                for (HeldMessage& held : g_held) {
                    if (held.told == &told && held.about == about)
                        held.text = text;
                }
            }
            return;
        }
        // A held message is logged when it is shown: a later word may still take its place.
        if (g_holding) {
            g_held.push_back({&told, about, text});
            return;
        }
        qCWarning(lcSettingsFile).noquote() << text;
    }
    if (shown == Shown::Now && !g_logOnly)
        prompts().message(text, PromptButtons::Ok, PromptIcon::Warning);
    else
        showSettingsMessage(text);
}

// problem: "the settings file ... : why".
QString unusableText(const QString& problem) {
    return problem.left(1).toUpper() + problem.mid(1) +
           QStringLiteral(".\n\nThe program runs on its default settings and keeps none of their changes "
                          "in this run.");
}

void tellUnusable(const QString& path, const QString& text) {
    tellOnce(g_unusableTold, path, text, Shown::FromTheLoop);
}

// One word for the folder, whether a read or a save came to it first.
void tellPrivateCopyFault(const QString& why, Shown shown) {
    tellOnce(
        g_unusableTold, privateCopyPlace(),
        QStringLiteral("The settings can be neither read nor saved: %1.\n\nWhile this lasts, the program "
                       "takes its default settings for what it cannot read, and the settings files stay "
                       "as they are.")
            .arg(why),
        shown);
}

enum class Dropped { WillBe, Were };

void tellDropped(const QString& path, const QStringList& dropped, Dropped when) {
    constexpr int kMostNamed = 5;
    QStringList named;
    for (const QString& key : dropped.mid(0, kMostNamed))
        named.append(QLatin1Char('"') + key + QLatin1Char('"'));
    QString keys = named.join(QStringLiteral(", "));
    if (dropped.size() > kMostNamed)
        keys += QStringLiteral(" and %1 more").arg(dropped.size() - kMostNamed);
    const QString shown = QDir::toNativeSeparators(path);
    if (when == Dropped::WillBe) {
        tellOnce(
            g_droppedTold, path,
            QStringLiteral("The settings file \"%1\" holds keys with a slash at an end or doubled (%2). "
                           "The program cannot read them, and they will be left out when the settings are "
                           "next saved.")
                .arg(shown, keys),
            Shown::FromTheLoop);
        return;
    }
    // A save came before the word on the read was shown: the word says what happened.
    tellOnce(g_droppedTold, path,
             QStringLiteral("The settings file \"%1\" held keys with a slash at an end or doubled (%2). The "
                            "program cannot read them, and they were left out when the settings were saved.")
                 .arg(shown, keys),
             Shown::FromTheLoop, true);
}

} // namespace

bool sameSettingValue(const QVariant& set, const QVariant& read) {
    // Of two types, == takes the text "007" for the number 7.
    if (set.typeId() == read.typeId() && set == read)
        return true;
    if (isList(set)) {
        const QVariantList items = set.toList();
        if (items.isEmpty())
            return !read.isValid();
        if (items.size() == 1 && !isList(read))
            return sameSettingValue(items.front(), read);
        const QVariantList back = isList(read) ? read.toList() : QVariantList();
        return isList(read) && back.size() == items.size() &&
               std::equal(items.begin(), items.end(), back.begin(), sameSettingValue);
    }
    if (isList(read) || !set.isValid() || !read.isValid())
        return false;
    // A number is read as its text, and a number that is no number (NaN) is still the same.
    if (set.canConvert<QString>() && read.canConvert<QString>())
        return set.toString() == read.toString();
    const QByteArray bytes = streamed(set);
    return !bytes.isEmpty() && bytes == streamed(read);
}

std::optional<DecodedSettings> decodeSettingsText(const QByteArray& bytes, QString& why) {
    DecodedSettings decoded;
    if (bytes.isEmpty())
        return decoded;
    const PrivateCopy copy;
    if (!copy.valid()) {
        why = copy.error();
        return std::nullopt;
    }
    if (!writePrivateFile(copy.path(), bytes, why)) {
        why = copy.failure(why);
        return std::nullopt;
    }
    const QSettings settings(copy.path(), QSettings::IniFormat);
    for (const QString& key : settings.allKeys()) {
        // QSettings lists a key with a slash at an end or doubled as it stands, but looks
        // every key up without them: it gives no value for such a key (unless a key without
        // them holds one). A save leaves it out; QSettings would write one that ends in a
        // slash as a line it cannot read. What it cannot give (@Invalid()) holds no setting.
        const QString normal = normalizedKey(key);
        if (normal.isEmpty())
            continue; // "=" alone, or slashes: no key to find a value by
        if (normal != key)
            decoded.dropped.append(key);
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

SettingsFile::SettingsFile(QString path) : SettingsFile(std::move(path), true) {}

SettingsFile::SettingsFile(QString path, bool tellDroppedKeys) : m_path(std::move(path)) {
    read();
    // Told at the read: the usual save comes at the program's end, when no message can show.
    if (tellDroppedKeys && !m_dropped.isEmpty())
        tellDropped(m_path, m_dropped, Dropped::WillBe);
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
        // Only a private copy can fail here: told once for the folder, whichever files it is for.
        m_usable = false;
        m_problem = QStringLiteral("the settings file \"%1\" could not be read: %2").arg(shown, why);
        tellPrivateCopyFault(why, Shown::FromTheLoop);
        return;
    }
    m_values = std::move(decoded->values);
    m_dropped = std::move(decoded->dropped);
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
    bool inCopy = false;
    return encodeIni(m_values, why, inCopy).value_or(QByteArray());
}

QString SettingsFile::save() const {
    bool inCopy = false;
    return save(inCopy);
}

QString SettingsFile::save(bool& inCopy) const {
    inCopy = false;
    if (!m_usable)
        return m_problem;
    QString why;
    const std::optional<QByteArray> bytes = encodeIni(m_values, why, inCopy);
    if (!bytes)
        return why;
    const QString folder = QFileInfo(m_path).path();
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder \"%1\" cannot be made").arg(folder);
    return saveFileWhole(m_path, *bytes);
}

bool changeSettings(const QString& organization, const QString& application,
                    const std::map<QString, QVariant>& changes) {
    QString path;
    QString why;
    bool inCopy = false;
    {
        const std::lock_guard lock(g_changeMutex);
        SettingsFile file(settingsFilePath(organization, application), false);
        // Something that is no settings file stays as it is; reading it said so already.
        if (!file.usable()) {
            qCWarning(lcSettingsFile).noquote() << "Settings not saved:" << file.problem();
            return false;
        }
        for (const auto& [key, value] : changes)
            file.setValue(key, value);
        why = file.save(inCopy);
        if (why.isEmpty()) {
            if (!file.droppedKeys().isEmpty())
                tellDropped(file.path(), file.droppedKeys(), Dropped::Were);
            return true;
        }
        path = file.path();
    }
    // Told with the lock let go: a message box runs the event loop, which may come to a save.
    if (inCopy) {
        qCWarning(lcSettingsFile).noquote() << "Settings not saved to" << path << ":" << why;
        tellPrivateCopyFault(why, Shown::Now);
        return false;
    }
    const QString message =
        QStringLiteral("The settings could not be saved to \"%1\" (%2). The settings saved before are kept.")
            .arg(QDir::toNativeSeparators(path), why);
    qCWarning(lcSettingsFile).noquote() << message;
    tellOnce(g_failedSaveTold, QString(), message, Shown::Now);
    return false;
}

void logSettingsFailuresOnly() {
    g_logOnly = true;
}

void tellNextSettingsFailure() {
    g_logOnly = false;
    const std::lock_guard lock(g_tellMutex);
    g_unusableTold.clear();
    g_droppedTold.clear();
    g_failedSaveTold.clear();
}

void holdSettingsMessages() {
    const std::lock_guard lock(g_tellMutex);
    g_holding = true;
}

void releaseSettingsMessages() {
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(g_tellMutex);
        g_holding = false;
        held.swap(g_held);
    }
    for (const HeldMessage& message : held) {
        qCWarning(lcSettingsFile).noquote() << message.text;
        showSettingsMessage(message.text);
    }
}

void logHeldSettingsMessages() {
    const std::lock_guard lock(g_tellMutex);
    for (const HeldMessage& message : g_held)
        qCWarning(lcSettingsFile).noquote() << message.text;
    g_held.clear();
    g_holding = false;
}

void removeLeftoverPrivateCopies() {
    static const QRegularExpression name(QStringLiteral("^%1([0-9]+)-[A-Za-z0-9]+$").arg(kPrivateCopyPrefix));
    const QString place = privateCopyPlace();
    const QStringList found =
        QDir(place).entryList({kPrivateCopyPrefix + QLatin1Char('*')},
                              QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& entry : found) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch())
            continue;
        bool number = false;
        const pid_t owner = match.captured(1).toInt(&number);
        // Kept while a process of that number runs, whoever's it is.
        if (!number || owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        const QString path = place + QLatin1Char('/') + entry;
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::getuid())
            continue;
        if (QDir(path).removeRecursively())
            qCInfo(lcSettingsFile).noquote() << "Removed" << path << "left by an earlier run";
        else
            qCWarning(lcSettingsFile).noquote() << "Could not remove" << path << "left by an earlier run";
    }
}

void setPrivateCopyPlaceForTesting(const QString& folder) {
    const std::lock_guard lock(g_placeMutex);
    g_placeForTesting = folder;
}

std::optional<QString> programSetting(const QString& key) {
    return SettingsFile(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication))
        .text(key);
}

} // namespace platform
