#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// The program's settings files, in the INI format of QSettings, read whole through the
// regular-file reader and written whole through the safe save. QSettings itself opens the
// file as it finds it (a pipe there hangs the program) and writes it in place (a full disk
// left it empty), so it reads and writes only a private copy of the bytes.
namespace platform {

inline constexpr char kSettingsOrganization[] = "TOLVARN";
inline constexpr char kSettingsApplication[] = "TolvarnControlCenter";
// A settings file is a few hundred bytes; a larger one than this is no settings file.
inline constexpr qint64 kSettingsFileCap = 1024 * 1024;

// Where QSettings keeps the user's settings of organization and application
// (QSettings::setPath moves it).
QString settingsFilePath(const QString& organization, const QString& application);

// The values of INI text by full key, as QSettings reads them.
struct DecodedSettings {
    std::map<QString, QVariant> values;
    bool whole = true; // no format error
    // Keys as QSettings lists them with a slash at an end or doubled ("a/", "/a", "a//b"):
    // it gives no value for them, and a save leaves them out.
    QStringList dropped;
};
// Nullopt with why when no private copy could be made for QSettings.
std::optional<DecodedSettings> decodeSettingsText(const QByteArray& bytes, QString& why);

// Whether a value read back from INI text is the value set, as QSettings writes and reads
// it: a number comes back as its text, a list of one item as the item and an empty list as
// no value; a list is the same only item by item.
bool sameSettingValue(const QVariant& set, const QVariant& read);

// The values of one settings file, by key ("Section/Name"), as read when it was made. A file
// that is too large is moved aside to "<name>.too-large" (or ".too-large.2" and on, beside
// earlier ones) and the values start empty. A file that cannot be used (no regular file, too
// large), and keys of a file that a save will leave out, are told the user once per file and
// run (see holdSettingsMessages).
class SettingsFile {
public:
    SettingsFile(const QString& organization, const QString& application);
    explicit SettingsFile(QString path);

    // False when the file was there but could not be read (no regular file, no right to
    // read it): the values are empty and the file is not to be replaced.
    bool usable() const { return m_usable; }
    // False when QSettings found text that is no setting (it is dropped at the next save).
    bool readWhole() const { return m_readWhole; }
    const QString& problem() const { return m_problem; }
    const QString& path() const { return m_path; }

    // A stored text, or nullopt when the key is missing or holds something other than a text
    // or a number.
    std::optional<QString> text(const QString& key) const;

    // Every key held, and a value as QSettings gives it (a list, bytes, a text).
    QStringList keys() const;
    QVariant value(const QString& key) const;

    // value: a text or a number. Only in memory until save().
    void setValue(const QString& key, const QVariant& value);
    // Writes the file whole, as QSettings writes it. Empty on success, else why.
    QString save() const;
    // Keys of the file that a save leaves out (see DecodedSettings::dropped).
    const QStringList& droppedKeys() const { return m_dropped; }

    // The file's bytes for the values held; empty when they cannot be had.
    QByteArray encode() const;

private:
    friend bool changeSettings(const QString& organization, const QString& application,
                               const std::map<QString, QVariant>& changes);
    // tellDroppedKeys: keys a save would leave out are told (once per file and run).
    SettingsFile(QString path, bool tellDroppedKeys);
    void read();
    // inCopy: set when the private copy for QSettings is what failed.
    QString save(bool& inCopy) const;

    QString m_path;
    bool m_usable = true;
    bool m_readWhole = true;
    QString m_problem;
    std::map<QString, QVariant> m_values;
    QStringList m_dropped;
};

// Puts the changes into the user's settings file of organization and application as it is
// on the disk now, so that what another part of the program saved meanwhile stays, and saves
// it whole. A failure keeps the earlier file; it is logged, and a failed write
// (a full disk, a write-protected file) is told the user once per run; a private copy that
// cannot be made is told once with the reads that came to it. Keys of the file that the
// save left out are told once per file and run, unless a read told them. Something at the
// path that is no regular file is left alone: the read that found it told so.
bool changeSettings(const QString& organization, const QString& application,
                    const std::map<QString, QVariant>& changes);

// From now on a failed save is only logged: the program is ending with nobody to answer a
// message (a signal, the session's end), and a message box would keep it from ending.
void logSettingsFailuresOnly();

// The next failed save, and each file that cannot be used, is told again, as at the start of
// a run (for tests, which run many "runs" in one process).
void tellNextSettingsFailure();

// Messages about the settings files wait from hold until release (the start of the program,
// until its first window is on screen). They are shown from the event loop where there is
// one, else at once.
void holdSettingsMessages();
void releaseSettingsMessages();
// The program ends before its messages were released: they go to the log, in their last words.
void logHeldSettingsMessages();

// Removes the private copies for QSettings that runs ended by force left behind, and none of a
// process that still runs. For the copy that holds the single-instance lock.
void removeLeftoverPrivateCopies();

// From now on private copies are made in folder; empty: where the program makes them.
void setPrivateCopyPlaceForTesting(const QString& folder);

// A stored text of the program's settings file (kSettingsOrganization, kSettingsApplication).
std::optional<QString> programSetting(const QString& key);

} // namespace platform
