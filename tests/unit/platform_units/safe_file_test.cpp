/*
 * Tests file saving and reading. saveFileWhole replaces a file as a whole and returns an empty
 * string on success or the reason for a failure. removeLeftoverSaves clears temporaries that a
 * cut-short save left, and readRegularFile reads only regular files, up to a cap. The settings
 * fixture points QSettings at a private folder to show the settings store and profile helpers
 * refusing a pipe, a device or a full disk without blocking and without harming the existing file.
 * Several tests count the folder's entries to show that no temporary is left behind.
 */
#include "platform/app_ini.h"
#include "platform/profile_settings.h"
#include "platform/safe_file.h"
#include "support/odd_files.h"

#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::FileReadStatus;
using testsupport::fileBytes;

QString inTemp(const QTemporaryDir& folder, const char* name) {
    return folder.filePath(QString::fromLatin1(name));
}

// The result of stat is not checked: on failure the zeroed struct gives mode 0. Masking with 07777
// drops the file-type bits so the value compares directly with chmod modes.
mode_t modeOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

TEST(SaveFileWhole, ReplacesTheFileAndKeepsItsPermissions) {
    QTemporaryDir folder;
    const QString path = inTemp(folder, "map.QXK");
    ASSERT_TRUE(platform::saveFileWhole(path, "first").isEmpty());
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // Replacing keeps the 0640 mode that chmod set on the earlier file.
    EXPECT_TRUE(platform::saveFileWhole(path, "second, longer").isEmpty());
    EXPECT_EQ(fileBytes(path), QByteArray("second, longer"));
    EXPECT_EQ(modeOf(path), 0640u);
    // With the third argument the new file is limited to its owner, 0600, which overrides the kept
    // mode.
    EXPECT_TRUE(platform::saveFileWhole(path, "private", true).isEmpty());
    EXPECT_EQ(modeOf(path), 0600u);
    // Nothing is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SaveFileWhole, WritesThroughASymbolicLink) {
    QTemporaryDir folder;
    const QString target = inTemp(folder, "real.mac");
    const QString link = inTemp(folder, "link.mac");
    ASSERT_TRUE(platform::saveFileWhole(target, "old").isEmpty());
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(platform::saveFileWhole(link, "new").isEmpty());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(target), QByteArray("new"));
}

TEST(SaveFileWhole, AFullDiskFailsAndKeepsTheEarlierFileByteForByte) {
    testsupport::SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString path = disk.path(QStringLiteral("macros.mac"));
    const QByteArray earlier(20000, 'e');
    ASSERT_TRUE(platform::saveFileWhole(path, earlier).isEmpty());
    disk.fill();
    // Small enough for one buffered write: the failure shows only when it reaches the disk.
    for (const QByteArray& bytes : {QByteArray(100, 'n'), QByteArray(40000, 'n')}) {
        const QString why = platform::saveFileWhole(path, bytes);
        EXPECT_FALSE(why.isEmpty()) << bytes.size();
        EXPECT_EQ(fileBytes(path), earlier);
    }
    EXPECT_EQ(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Judged by the file's own bits, not by the right to write it, which root always has.
TEST(SaveFileWhole, RefusesToReplaceAWriteProtectedFile) {
    QTemporaryDir folder;
    const QString path = inTemp(folder, "map.QXK");
    // Each mode lacks the owner's write bit, even 0464, where the group may write. Each is tried
    // both with and without ownerOnly.
    for (const mode_t mode : {0444u, 0400u, 0464u}) {
        for (const bool ownerOnly : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (ownerOnly ? " owner only" : ""));
            // Removing the file first lets this round's save create a fresh writable file, since
            // the previous round left it protected.
            QFile::remove(path);
            ASSERT_TRUE(platform::saveFileWhole(path, "earlier").isEmpty());
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
            const QString why = platform::saveFileWhole(path, "later", ownerOnly);
            // The refusal must name the protection and leave the bytes, the mode and the entry
            // count unchanged.
            EXPECT_TRUE(why.contains(QStringLiteral("write-protected"))) << why.toStdString();
            EXPECT_EQ(fileBytes(path), QByteArray("earlier"));
            EXPECT_EQ(modeOf(path), mode);
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        }
    }
}

TEST(SaveFileWhole, RefusesToReplaceAPipe) {
    testsupport::Fifo fifo;
    ASSERT_TRUE(fifo.made());
    // A non-empty reason means the save refused the FIFO rather than writing into it.
    EXPECT_FALSE(platform::saveFileWhole(fifo.path(), "x").isEmpty());
}

struct OddFile {
    const char* name;
    QString path;
    FileReadStatus status;
};

// A file that another open file description holds locked, as a save under way holds its
// temporary file.
class HeldFile {
public:
    // Opens the file read-write and takes an exclusive non-blocking flock, returning false if
    // either step fails. The descriptor stays open, so the lock holds until the destructor closes
    // it.
    bool hold(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
};

// What a save cut short left goes when it has the safe save's own form, is older than the
// start, is named for one of the caller's files and no save holds it; everything else in the
// folder stays, a person's hidden files named like the old form of leftovers among them.
TEST(RemoveLeftoverSaves, RemovesOnlyUnheldOlderTemporariesOfTheCallersOwnFiles) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    timespec start{};
    // start is the cutoff passed to the clean-up. Files are stamped an hour either side of it, so
    // the coarse clock's granularity cannot blur the comparison.
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME_COARSE, &start), 0);
    const timespec hourAgo{start.tv_sec - 3600, 0};
    const timespec hourOn{start.tv_sec + 3600, 0};
    // Writes one byte, then sets both the access and modification times to changed.
    // AT_SYMLINK_NOFOLLOW stamps the path itself and not a link's target.
    const auto file = [&](const QString& path, const timespec& changed) {
        QFile made(path);
        const timespec times[2] = {changed, changed};
        return made.open(QIODevice::WriteOnly) && made.write("x") == 1 && made.flush() &&
               ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    const auto old = [&](const QString& p) { return file(p, hourAgo); };
    HeldFile held;
    // Each case gives a name, the folder entry, how to make it and whether the clean-up should
    // remove it. Only the first row is at once the temporary form with a six-character tail, older
    // than start, named for the caller's file, unheld and a regular file.
    const struct {
        const char* name;
        const char* entry;
        std::function<bool(const QString& path)> make;
        bool removed;
    } cases[] = {
        {"an older temporary of an own file", ".own.conf.tolvarn-save-Ab12Cd", old, true},
        {"a temporary changed after the start", ".own.conf.tolvarn-save-Ef34Gh",
         [&](const QString& p) { return file(p, hourOn); }, false},
        {"an older temporary a save still holds", ".own.conf.tolvarn-save-Ij56Kl",
         [&](const QString& p) { return old(p) && held.hold(p); }, false},
        {"an older temporary of another file", ".notes.txt.tolvarn-save-Ab12Cd", old, false},
        {"a person's backup of an own file", ".own.conf.backup", old, false},
        {"a person's file of the old form", ".own.conf.Ab12Cd", old, false},
        {"an own file's temporary with a short tail", ".own.conf.tolvarn-save-Ab12C", old, false},
        {"the own file itself", "own.conf", old, false},
        {"a folder under a temporary's name", ".own.conf.tolvarn-save-Dir123",
         [](const QString& p) { return QDir().mkdir(p); }, false},
        {"a link under a temporary's name", ".own.conf.tolvarn-save-Link12",
         [&](const QString& p) {
             // The link points at an old regular file, which must survive (checked at the end),
             // showing that the clean-up does not follow the link.
             return old(folder.filePath(QStringLiteral("target"))) &&
                    QFile::link(folder.filePath(QStringLiteral("target")), p);
         },
         false},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(c.make(folder.filePath(QString::fromLatin1(c.entry)))) << c.name;
    // The predicate decides which base names count as the caller's own files.
    const QStringList removed = platform::removeLeftoverSaves(
        folder.path(), [](const QString& name) { return name == QStringLiteral("own.conf"); }, start);
    EXPECT_EQ(removed, QStringList{folder.filePath(QStringLiteral(".own.conf.tolvarn-save-Ab12Cd"))});
    for (const auto& c : cases) {
        const QFileInfo entry(folder.filePath(QString::fromLatin1(c.entry)));
        // A removed entry must be gone both as a file and as a link; the link check matters
        // because a dangling link reports exists() as false.
        EXPECT_EQ(!entry.exists() && !entry.isSymLink(), c.removed) << c.name;
    }
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("target"))));
}

// Saves under way while a clean-up runs that takes every temporary file for older than its
// start (as one begun before the start is): each save succeeds, and whatever a save leaves
// beside the file meanwhile has the form the clean-up looks for.
TEST(RemoveLeftoverSaves, LeavesTheTemporaryOfASaveUnderWay) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("own.conf"));
    // A cutoff an hour ahead makes every temporary count as old, so only the lock held by a save
    // in progress keeps its temporary.
    const timespec later{std::time(nullptr) + 3600, 0};
    const QRegularExpression temporary(QStringLiteral("^\\.own\\.conf\\.tolvarn-save-[A-Za-z0-9]{6}$"));
    // 300 saves of 64 KiB give the polling loop many chances to catch a temporary mid-save.
    constexpr int kSaves = 300;
    std::atomic<bool> done{false};
    QStringList failures;
    // failures is written only by this thread and read after join, so it needs no lock; done is
    // atomic because the main thread polls it.
    std::thread saver([&] {
        const QByteArray bytes(64 * 1024, 's');
        for (int i = 0; i < kSaves; ++i) {
            const QString why = platform::saveFileWhole(path, bytes);
            if (!why.isEmpty())
                failures.append(why);
        }
        done = true;
    });
    QStringList strangers;
    int seen = 0;
    // Each pass counts the temporaries it sees, records any other unexpected entry and then runs a
    // clean-up.
    while (!done) {
        const QStringList entries = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& entry : entries) {
            if (temporary.match(entry).hasMatch())
                ++seen;
            else if (entry != QStringLiteral("own.conf"))
                strangers.append(entry);
        }
        // One the clean-up takes in the moment between its making and its lock goes, and
        // its save makes another.
        platform::removeLeftoverSaves(
            folder.path(), [](const QString& name) { return name == QStringLiteral("own.conf"); }, later);
    }
    saver.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(strangers.isEmpty()) << strangers.join(QStringLiteral(", ")).toStdString();
    // The clean-up met saves under way.
    EXPECT_GT(seen, 0);
    // When the saves and clean-ups end, only the file itself remains.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("own.conf")});
}

TEST(ReadRegularFile, RefusesPipesAndDevicesWithoutBlocking) {
    testsupport::Fifo fifo;
    ASSERT_TRUE(fifo.made());
    QTemporaryDir folder;
    const QString linkToPipe = inTemp(folder, "pipe-link");
    ASSERT_TRUE(QFile::link(fifo.path(), linkToPipe));
    // The folder and the link to a pipe are NotRegular too, so the check follows links and rejects
    // anything but a regular file; a missing path has its own status. Every refusal must carry an
    // error and no bytes.
    const OddFile cases[] = {
        {"pipe", fifo.path(), FileReadStatus::NotRegular},
        {"link to a pipe", linkToPipe, FileReadStatus::NotRegular},
        {"device", QStringLiteral("/dev/zero"), FileReadStatus::NotRegular},
        {"folder", folder.path(), FileReadStatus::NotRegular},
        {"missing", inTemp(folder, "none"), FileReadStatus::Missing},
    };
    for (const OddFile& odd : cases) {
        const platform::FileRead read = platform::readRegularFile(odd.path, 1024);
        EXPECT_EQ(read.status, odd.status) << odd.name;
        EXPECT_FALSE(read.error.isEmpty()) << odd.name;
        EXPECT_TRUE(read.bytes.isEmpty()) << odd.name;
    }
}

TEST(ReadRegularFile, ReadsUpToItsCapAndThroughLinks) {
    QTemporaryDir folder;
    const QString path = inTemp(folder, "data");
    ASSERT_TRUE(platform::saveFileWhole(path, "0123456789").isEmpty());
    const QString link = inTemp(folder, "link");
    ASSERT_TRUE(QFile::link(path, link));

    // A cap equal to the size reads the file whole. A smaller cap gives TooLarge with the first
    // cap bytes, "0123" for a cap of 4, and a cap of 0 on a non-empty file is TooLarge as well.
    const platform::FileRead whole = platform::readRegularFile(link, 10);
    EXPECT_EQ(whole.status, FileReadStatus::Read);
    EXPECT_EQ(whole.bytes, QByteArray("0123456789"));
    const platform::FileRead capped = platform::readRegularFile(path, 4);
    EXPECT_EQ(capped.status, FileReadStatus::TooLarge);
    EXPECT_EQ(capped.bytes, QByteArray("0123"));
    const platform::FileRead empty = platform::readRegularFile(path, 0);
    EXPECT_EQ(empty.status, FileReadStatus::TooLarge);
}

// The settings store under a private configuration folder.
class SettingsStore : public testing::Test {
protected:
    // Points the user-scope native settings path, process-wide, at this fixture's temporary folder
    // before each test body runs.
    SettingsStore() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path()); }
    QString storeFile() const {
        return m_config.filePath(QStringLiteral("TOLVARN/TolvarnControlCenter.conf"));
    }

    QTemporaryDir m_config;
};

TEST_F(SettingsStore, APipeInPlaceOfTheFileGivesTheDefaultsAndStaysAPipe) {
    ASSERT_TRUE(QDir(m_config.path()).mkpath(QStringLiteral("TOLVARN")));
    // A FIFO takes the place of the settings file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(storeFile()).constData(), 0600), 0);
    CAppIni ini;
    ini.RecOptions = 5;
    EXPECT_FALSE(ini.Exchange(false)); // would hang for ever on the pipe
    // The failed load still resets the field to its default, so the 5 set above does not survive.
    EXPECT_EQ(ini.RecOptions, 183);
    // Saving fails as well, and the stat below shows that the FIFO was left in place and not
    // replaced by a regular file.
    EXPECT_FALSE(ini.Exchange(true));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(storeFile()).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(SettingsStore, ADeviceInPlaceOfTheProfileGivesTheDefault) {
    const QString folder = m_config.filePath(QString::fromLatin1(platform::kProfileOrganization));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString profile =
        folder + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf");
    // The profile path is made a symbolic link to a character device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), profile));
    // Reading falls back to the given default "d", and writing returns false without replacing the
    // link.
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_FALSE(platform::WriteProfileString(QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("v")));
    EXPECT_TRUE(QFileInfo(profile).isSymLink());
}

TEST_F(SettingsStore, ASaveOnAFullDiskFailsAndKeepsTheEarlierFile) {
    testsupport::SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // This redirect overrides the fixture's, so the settings land on the small file system.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, disk.path(QStringLiteral("config")));
    CAppIni ini;
    ini.RecOptions = 7;
    ASSERT_TRUE(ini.Exchange(true));
    const QString file = disk.path(QStringLiteral("config/TOLVARN/TolvarnControlCenter.conf"));
    const QByteArray earlier = fileBytes(file);
    ASSERT_FALSE(earlier.isEmpty());
    disk.fill();
    // A changed value gives the save new bytes to write; the failed save must leave the earlier
    // bytes intact.
    ini.RecOptions = 12345678;
    EXPECT_FALSE(ini.Exchange(true));
    EXPECT_EQ(fileBytes(file), earlier);
}

} // namespace
