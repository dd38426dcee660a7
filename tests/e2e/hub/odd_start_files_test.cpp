// The program as a process with odd files where it keeps its settings and its lock: it starts
// and ends as usual on its defaults, or says what is in its way; it never hangs or ends
// without a word.
#include "app/leftover_saves.h"
#include "device/block_write_record.h"
#include "device/kept_block.h"
#include "device/kept_macro_store.h"
#include "e2e/hub/program_process.h"
#include "macros/macro_file.h"
#include "mouse/kept_profile_table.h"
#include "platform/settings_file.h"
#include "support/odd_files.h"

#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>

namespace {

using processtest::ProgramProcess;

const QString kShown = QStringLiteral("show, devices:");

class OddSettingsAtStart : public ProgramProcess,
                           public testing::WithParamInterface<std::tuple<bool, std::size_t>> {
protected:
    QString path() { return std::get<0>(GetParam()) ? profileFile() : settingsFile(); }
    const testsupport::OddFile& odd() const { return testsupport::oddFiles()[std::get<1>(GetParam())]; }
};

TEST_P(OddSettingsAtStart, TheProgramStartsOnItsDefaultsEndsOnRequestAndLeavesTheFileAlone) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).path()));
    ASSERT_TRUE(odd().make(path()));
    auto copy = start();
    ASSERT_TRUE(copy->waitForLog(kShown)) << copy->log().toStdString();
    copy->signal(SIGTERM);
    ASSERT_TRUE(copy->waitForEnd()) << copy->log().toStdString();
    EXPECT_EQ(copy->exitCode(), 0);
    EXPECT_EQ(testsupport::fileKindAt(path()), odd().kind);
    EXPECT_TRUE(copy->log().contains(QStringLiteral("neither read nor replaced")))
        << copy->log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, OddSettingsAtStart,
                         testing::Combine(testing::Bool(), testing::Range<std::size_t>(0, 3)));

TEST_F(ProgramProcess, ASettingsFileLargerThanTheCapIsSetAsideAndTheProgramStartsOnItsDefaults) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
    QByteArray large("[Initialization]\nRecOptions=5\n;");
    large += QByteArray(platform::kSettingsFileCap, 'p');
    {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(large), large.size());
    }
    auto copy = start();
    ASSERT_TRUE(copy->waitForLog(kShown)) << copy->log().toStdString();
    copy->signal(SIGTERM);
    ASSERT_TRUE(copy->waitForEnd()) << copy->log().toStdString();
    EXPECT_TRUE(copy->log().contains(QStringLiteral("is larger than"))) << copy->log().toStdString();
    EXPECT_EQ(QFileInfo(settingsFile() + QStringLiteral(".too-large")).size(), large.size());
    // The defaults were saved at the end in a file of their own.
    const platform::SettingsFile saved(settingsFile());
    EXPECT_EQ(saved.text(QStringLiteral("Initialization/RecOptions")), QStringLiteral("183"));
}

// The settings are saved as the program ends; with the disk full by then, an ending signal
// still ends it: the failure goes to the log (a message box would wait for nobody) and the
// earlier file stays whole.
TEST_F(ProgramProcess, AFullDiskAtTheEndIsLoggedAndASignalStillEndsTheProgram) {
    testsupport::SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    ASSERT_TRUE(QDir().mkpath(disk.path(QStringLiteral("config/TOLVARN"))));
    ASSERT_TRUE(QFile::link(disk.path(QStringLiteral("config")), home() + QStringLiteral("/config")));
    const QByteArray earlier("[Initialization]\nRecOptions=5\n");
    {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(earlier), earlier.size());
    }
    auto copy = start();
    ASSERT_TRUE(copy->waitForLog(kShown)) << copy->log().toStdString();
    disk.fill();
    copy->signal(SIGTERM);
    ASSERT_TRUE(copy->waitForEnd()) << copy->log().toStdString();
    EXPECT_EQ(copy->exitCode(), 0);
    EXPECT_TRUE(copy->log().contains(QStringLiteral("could not be saved"))) << copy->log().toStdString();
    EXPECT_EQ(testsupport::fileBytes(settingsFile()), earlier);
}

// Private copies of the settings that a run ended by force left (its process is gone) are
// removed by the next start; one of a process that runs stays.
TEST_F(ProgramProcess, AStartRemovesThePrivateCopiesOfRunsThatAreGone) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // Where the program makes them: in memory where there is room, else in the temporary folder.
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString place = memory.isDir() && memory.isWritable() &&
                                  QStorageInfo(memory.filePath()).bytesAvailable() >= (16 << 20)
                              ? memory.filePath()
                              : QDir::tempPath();
    const QString name = QStringLiteral("%1/tolvarn-settings-%2-Zz9%3");
    const QStringList gone{name.arg(place).arg(child).arg(QStringLiteral("dEd"))};
    const QStringList running{name.arg(place).arg(::getpid()).arg(QStringLiteral("lIv"))};
    for (const QString& folder : gone + running) {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
        QFile left(folder + QStringLiteral("/settings.ini"));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    auto copy = start();
    ASSERT_TRUE(copy->waitForLog(kShown)) << copy->log().toStdString();
    for (const QString& folder : gone)
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    for (const QString& folder : running) {
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/settings.ini"))) << folder.toStdString();
        QDir(folder).removeRecursively();
    }
    copy->signal(SIGTERM);
    EXPECT_TRUE(copy->waitForEnd()) << copy->log().toStdString();
}

// Temporary files of saves cut short beside the settings files, in the data folder and beside
// the remembered macro file: the start removes those older than itself, of the program's own
// files there; a newer one, one a save under way still holds, those of other files and a
// person's hidden files named like the leftovers' earlier form stay.
TEST_F(ProgramProcess, AStartRemovesTheLeftoversOfSavesCutShortBeforeIt) {
    const QString data = home() + QStringLiteral("/Documents/TOLVARNCONTROLCENTER");
    const QString settingsFolder = QFileInfo(settingsFile()).path();
    const QString profileFolder = QFileInfo(profileFile()).path();
    const QString macroFolder = home() + QStringLiteral("/macros");
    for (const QString& folder : {data, settingsFolder, profileFolder, macroFolder})
        ASSERT_TRUE(QDir().mkpath(folder));
    {
        QSettings profile(profileFile(), QSettings::IniFormat);
        profile.setValue(QStringLiteral("Path/Macro"), macroFolder + QStringLiteral("/Mine.mac"));
    }
    const QStringList old{
        settingsFolder + QStringLiteral("/.TolvarnControlCenter.conf.tolvarn-save-aB3dE9"),
        profileFolder + QStringLiteral("/.tolvarn-control-center.conf.tolvarn-save-Zz9yX8"),
        data + QStringLiteral("/.BlockWrite_1C6C_E002_00_00001000.rec.tolvarn-save-q1W2e3"),
        data + QStringLiteral("/.KeptBlock_1C6C_C001_00_00002000_S0123456789ABCDEF.bin.tolvarn-save-r4T5y6"),
        data + QStringLiteral("/.MouseProfileTable_1C6C_C804.bin.tolvarn-save-u7I8o9"),
        data + QStringLiteral("/.TolvarnMacro.mac.tolvarn-save-aB3dE9"),
        macroFolder + QStringLiteral("/.Mine.mac.tolvarn-save-p0O9i8"),
    };
    const QString held = data + QStringLiteral("/.MacroStore_1C6C_E002.bin.tolvarn-save-h0Ld3n");
    const QStringList kept{
        settingsFolder + QStringLiteral("/.TolvarnControlCenter.conf.tolvarn-save-nEwEr1"),
        held,
        data + QStringLiteral("/.Zephyk.qxk.tolvarn-save-aB3dE9"),
        home() + QStringLiteral("/Documents/.TolvarnControlCenter.conf.tolvarn-save-aB3dE9"),
        macroFolder + QStringLiteral("/.Other.mac.tolvarn-save-p0O9i8"),
        // A person's own files.
        settingsFolder + QStringLiteral("/.TolvarnControlCenter.conf.backup"),
        settingsFolder + QStringLiteral("/.TolvarnControlCenter.conf.aB3dE9"),
        data + QStringLiteral("/.MacroStore_1C6C_E002.bin.backup"),
        data + QStringLiteral("/.KeptBlock_1C6C_E002_00_0000C000.bin.before"),
        data + QStringLiteral("/.TolvarnMacro.mac.aB3dE9"),
    };
    const auto make = [](const QString& path, std::time_t changed) {
        QFile file(path);
        const timespec times[2] = {{changed, 0}, {changed, 0}};
        return file.open(QIODevice::WriteOnly) && file.write("cut") == 3 && file.flush() &&
               ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    const std::time_t now = std::time(nullptr);
    for (const QString& path : old + kept.mid(1))
        ASSERT_TRUE(make(path, now - 3600)) << path.toStdString();
    // Changed after the start, as a save of the run itself would be.
    ASSERT_TRUE(make(kept.front(), now + 3600));
    // Begun before the start and still under way in another process, which holds it locked.
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    auto copy = start();
    ASSERT_TRUE(copy->waitForLog(kShown)) << copy->log().toStdString();
    ::close(holder);
    for (const QString& path : old)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    copy->signal(SIGTERM);
    EXPECT_TRUE(copy->waitForEnd()) << copy->log().toStdString();
}

// The names the start looks for are the names the program gives its files in the data folder.
TEST(OwnDataFileNames, AreTheNamesOfTheMacroFileRecordsAndKeptCopies) {
    const DeviceUnit named{makeDeviceId(0x1C6C, 0xE002), QStringLiteral("SN-0001")};
    const DeviceUnit unnamed{makeDeviceId(0x1C6C, 0xC001), QString()};
    const BlockPlace place{1, 0x0000C000};
    const QString folder = QStringLiteral("/data");
    const QStringList own{
        QStringLiteral("BlockWrite_") + blockFileKey(named.device, place) + QStringLiteral(".rec"),
        QStringLiteral("BlockWrite_") + blockFileKey(named.device, place) + unitFileTag(named.serialNumber) +
            QStringLiteral(".rec"),
        QStringLiteral("BlockWrite_") + blockFileKey(unnamed.device, place) +
            QStringLiteral("_N0123456789ABCDEF.rec"),
        keptBlockPath(folder, named, place),
        keptBlockPath(folder, unnamed, place),
        keptProfileTablePath(folder, 0x1C6C, 0xC804),
        unitFilePath(keptProfileTablePath(folder, 0x1C6C, 0xC804), named.serialNumber),
        keptMacroStorePath(folder, named.device),
        unitFilePath(keptMacroStorePath(folder, named.device), named.serialNumber),
        DefaultMacroFilePath(),
    };
    for (const QString& path : own)
        EXPECT_TRUE(IsOwnDataFileName(QFileInfo(path).fileName())) << path.toStdString();
    for (const char* other : {"VoskMacro.mac", "Zephyk.qxk", "KeptBlock_1C6C.bin",
                              "MacroStore_1C6C_C804.bin.bak", "BlockWrite_1C6C_E002_01_0000C000.rec.aB3dE9"})
        EXPECT_FALSE(IsOwnDataFileName(QString::fromLatin1(other))) << other;
}

struct InTheWay {
    const char* name;
    std::function<bool(const QString& lock, const QString& home)> make;
    const char* said;
};

const InTheWay kInTheWay[] = {
    {"folder", [](const QString& lock, const QString&) { return QDir().mkdir(lock); }, "a folder"},
    {"link to a file",
     [](const QString& lock, const QString& home) {
         QFile target(home + QStringLiteral("/elsewhere"));
         return target.open(QIODevice::WriteOnly) && QFile::link(target.fileName(), lock);
     },
     "a symbolic link"},
};

class LockInTheWay : public ProgramProcess, public testing::WithParamInterface<std::size_t> {};

TEST_P(LockInTheWay, TheStartSaysWhatIsInTheWayAndWhere) {
    const InTheWay& thing = kInTheWay[GetParam()];
    ASSERT_TRUE(thing.make(lockFile(), home()));
    auto copy = start();
    // The words go to the terminal before the message box, which waits for its OK.
    ASSERT_TRUE(copy->waitUntil([&] { return copy->log().contains(QStringLiteral("is in the way")); }))
        << copy->log().toStdString();
    EXPECT_TRUE(copy->log().contains(QLatin1String(thing.said))) << copy->log().toStdString();
    EXPECT_TRUE(copy->log().contains(lockFile())) << copy->log().toStdString();
    // Said once: the message box waits, so nothing more comes. Its OK, or an ending signal
    // meanwhile, ends the start with a failure.
    copy->signal(SIGTERM);
    ASSERT_TRUE(copy->waitForEnd()) << copy->log().toStdString();
    EXPECT_EQ(copy->exitCode(), 1);
    EXPECT_EQ(copy->log().count(QStringLiteral("is in the way")), 1) << copy->log().toStdString();
    EXPECT_FALSE(copy->log().contains(QStringLiteral("tray icon added"))) << copy->log().toStdString();
    EXPECT_TRUE(QFileInfo(lockFile()).isDir() || QFileInfo(lockFile()).isSymLink());
}

INSTANTIATE_TEST_SUITE_P(Things, LockInTheWay, testing::Range<std::size_t>(0, std::size(kInTheWay)));

// A folder where the first copy would take requests: it runs without them, and a second start,
// which cannot reach it, says what is in the way and where instead of ending without a word,
// and ends with a failure.
TEST_F(ProgramProcess, AFolderAtTheSocketIsNamedByTheStartThatCannotReachTheFirstCopy) {
    ASSERT_TRUE(QDir().mkdir(socketFile()));
    auto first = start();
    ASSERT_TRUE(first->waitForLog(kShown)) << first->log().toStdString();
    EXPECT_TRUE(first->log().contains(socketFile())) << first->log().toStdString();

    auto second = start();
    ASSERT_TRUE(second->waitUntil([&] { return second->log().contains(QStringLiteral("is in the way")); }))
        << second->log().toStdString();
    EXPECT_TRUE(second->log().contains(QStringLiteral("a folder"))) << second->log().toStdString();
    EXPECT_TRUE(second->log().contains(socketFile())) << second->log().toStdString();
    second->signal(SIGTERM);
    ASSERT_TRUE(second->waitForEnd()) << second->log().toStdString();
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_TRUE(QFileInfo(socketFile()).isDir());
    first->signal(SIGTERM);
    EXPECT_TRUE(first->waitForEnd()) << first->log().toStdString();
}

} // namespace
