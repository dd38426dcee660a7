// The settings files: what QSettings wrote reads the same, what is written QSettings reads the
// same; odd files in their place never hang or swell a start; a save on a full disk keeps the
// earlier file and is told once.
#include "device/ldrom_images.h"
#include "device/suf_file.h"
#include "platform/app_ini.h"
#include "platform/desktop_mouse_settings.h"
#include "platform/downloader.h"
#include "platform/profile_settings.h"
#include "platform/safe_file.h"
#include "platform/settings_file.h"
#include "platform/web_site.h"
#include "support/log_capture.h"
#include "support/odd_files.h"
#include "support/scripted_prompts.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::fileBytes;
using testsupport::fileKindAt;
using testsupport::OddFile;
using testsupport::oddFiles;

const QString kSettingsPart = QStringLiteral("TOLVARN/TolvarnControlCenter.conf");

QString profilePart() {
    return QStringLiteral("TOLVARNCONTROLCENTER/") + QCoreApplication::applicationName() +
           QStringLiteral(".conf");
}

class SettingsFiles : public testing::Test {
protected:
    SettingsFiles() {
        useFolder(m_folder.path());
        // The settings, not the environment, name the servers here.
        m_updateBase = qgetenv("TOLVARN_UPDATE_BASE");
        m_webBase = qgetenv("TOLVARN_WEB_BASE");
        m_ldromDir = qgetenv("TOLVARN_LDROM_DIR");
        qunsetenv("TOLVARN_UPDATE_BASE");
        qunsetenv("TOLVARN_WEB_BASE");
        qunsetenv("TOLVARN_LDROM_DIR");
    }
    ~SettingsFiles() override {
        qputenv("TOLVARN_UPDATE_BASE", m_updateBase);
        qputenv("TOLVARN_WEB_BASE", m_webBase);
        qputenv("TOLVARN_LDROM_DIR", m_ldromDir);
    }
    void useFolder(const QString& folder) {
        m_config = folder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    }
    QString file(const QString& part) const { return m_config + QLatin1Char('/') + part; }
    void write(const QString& part, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file(part)).path()));
        ASSERT_TRUE(platform::saveFileWhole(file(part), bytes).isEmpty());
    }
    void clear() {
        QDir(m_config).removeRecursively();
        QDir().mkpath(m_config);
    }

    QTemporaryDir m_folder;
    QString m_config;
    QByteArray m_updateBase;
    QByteArray m_webBase;
    QByteArray m_ldromDir;
};

// Texts QSettings has to quote or escape, and a few it writes as they are.
const QString kTexts[] = {
    QStringLiteral("plain"),
    QString(),
    QStringLiteral("  spaces at both ends  "),
    QStringLiteral("a, list?"),
    QStringLiteral("semi;colon"),
    QStringLiteral("x=y"),
    QStringLiteral("say \"hi\""),
    QStringLiteral("C:\\Users\\x\\"),
    QStringLiteral("line\nbreak\tand tab\r"),
    QStringLiteral("@starts with an at"),
    QStringLiteral("/home/user name/폴더/ü"),
    QStringLiteral("https://update.example.org:8443/path?a=1&b=2"),
    QString(QChar(1)) + QStringLiteral("0a control character before hex digits"),
};

TEST_F(SettingsFiles, WhatQSettingsWroteReadsTheSameAndTheOtherWayRound) {
    const QString path = file(kSettingsPart);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    int index = 0;
    for (const QString& text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        const QString key = QStringLiteral("Section %1/Key.%2").arg(index).arg(index);
        ++index;
        {
            QSettings qt(path, QSettings::IniFormat);
            qt.setValue(key, text);
            qt.setValue(QStringLiteral("TopLevel"), text);
            qt.setValue(QStringLiteral("General/Named"), 42);
        }
        const platform::SettingsFile read(path);
        EXPECT_TRUE(read.readWhole()) << read.problem().toStdString();
        EXPECT_EQ(read.text(key), text);
        EXPECT_EQ(read.text(QStringLiteral("TopLevel")), text);
        EXPECT_EQ(read.text(QStringLiteral("General/Named")), QStringLiteral("42"));

        platform::SettingsFile written(path);
        written.setValue(key, text + QStringLiteral("!"));
        written.setValue(QStringLiteral("Numbers/Big"), qulonglong(4294967295u));
        ASSERT_TRUE(written.save().isEmpty());
        const QSettings qt(path, QSettings::IniFormat);
        EXPECT_EQ(qt.value(key).toString(), text + QStringLiteral("!"));
        EXPECT_EQ(qt.value(QStringLiteral("TopLevel")).toString(), text);
        EXPECT_EQ(qt.value(QStringLiteral("General/Named")).toInt(), 42);
        EXPECT_EQ(qt.value(QStringLiteral("Numbers/Big")).toString(), QStringLiteral("4294967295"));
        QFile::remove(path);
    }
}

// Each reader of a settings file, the file it reads, a value it reads from a good file, and
// what it gives.
struct Reader {
    const char* name;
    bool profile; // reads the profile, not the settings
    QByteArray stored;
    std::function<QString()> read;
};

std::vector<Reader> readers() {
    return {
        {"settings", false, "[Initialization]\nRecOptions=5\n",
         [] {
             CAppIni ini;
             ini.Exchange(false);
             return QString::number(ini.RecOptions);
         }},
        {"update server", false, "[Update]\nServerBase=http://updates.example.org\n",
         [] { return platform::updateServerBase(); }},
        {"web address", false, "[Update]\nWebBase=https://www.example.org\n",
         [] { return platform::webSiteBase(); }},
        {"boot-loader image folder", false, "[Firmware]\nLdromFolder=/srv/ldrom\n",
         [] { return ldromImageFolder(); }},
        {"scramble table", false, "[Firmware]\nSufScrambleTable=00112233445566778899aabbccddeeff\n",
         [] {
             const SufScrambleTable table = sufScrambleTable();
             return QString::fromLatin1(
                 QByteArray(reinterpret_cast<const char*>(table.data()), static_cast<qsizetype>(table.size()))
                     .toHex());
         }},
        {"desktop values", false, "[DesktopMouse]\nPointerSpeed=3\n",
         [] { return QString::number(platform::QtDesktopMouseSettings().values().pointerSpeed); }},
        {"profile", true, "[S]\nE=stored\n",
         [] {
             return platform::GetProfileString(QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("d"));
         }},
    };
}

TEST_F(SettingsFiles, EveryReaderTakesAGoodFileAndGivesItsDefaultForAnOddOneAtOnce) {
    testsupport::ScopedScriptedPrompts prompts;
    prompts->allowMessages();
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        const QString part = reader.profile ? profilePart() : kSettingsPart;
        clear();
        const QString byDefault = reader.read();
        write(part, reader.stored);
        const QString stored = reader.read();
        EXPECT_NE(stored, byDefault) << "the reader does not read the file";

        for (const OddFile& odd : oddFiles()) {
            SCOPED_TRACE(odd.name);
            clear();
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file(part)).path()));
            ASSERT_TRUE(odd.make(file(part)));
            QString value;
            testsupport::runBounded(
                QStringLiteral("%1 on a %2").arg(QLatin1String(reader.name), QLatin1String(odd.name)),
                [&] { value = reader.read(); });
            EXPECT_EQ(value, byDefault);
            EXPECT_EQ(fileKindAt(file(part)), odd.kind);
        }
    }
}

TEST_F(SettingsFiles, AFileLargerThanAnySettingsIsSetAsideAndTheDefaultsAreUsed) {
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        const QString part = reader.profile ? profilePart() : kSettingsPart;
        clear();
        const QString byDefault = reader.read();
        // The value is there, at the start of a file that goes on past the cap.
        QByteArray large = reader.stored;
        large += ';' + QByteArray(platform::kSettingsFileCap, 'p');
        write(part, large);
        QString value;
        testsupport::runBounded(QString::fromLatin1(reader.name), [&] { value = reader.read(); });
        EXPECT_EQ(value, byDefault);
        EXPECT_FALSE(QFile::exists(file(part)));
        EXPECT_EQ(fileBytes(file(part) + QStringLiteral(".too-large")), large);
    }
}

// Each writer of a settings file, the file it writes, and a save of the nth value.
struct Writer {
    const char* name;
    bool profile;
    std::function<bool(int n)> save;
};

std::vector<Writer> writers() {
    return {
        {"settings", false,
         [](int n) {
             CAppIni ini;
             ini.RecOptions = n;
             return ini.Exchange(true);
         }},
        {"profile", true,
         [](int n) {
             return platform::WriteProfileString(QStringLiteral("S"), QStringLiteral("E"),
                                                 QStringLiteral("value %1").arg(n));
         }},
        {"desktop values", false,
         [](int n) {
             return platform::QtDesktopMouseSettings().setPointerSpeed(1 + n % 20,
                                                                       platform::DesktopChangeScope::Saved);
         }},
    };
}

struct DiskCase {
    const char* name;
    int freeBlocks;
    bool largeFile; // the earlier file takes more than one block
    bool saved;
};

// With the disk full, and with one block free for a file that needs two, every save fails,
// the earlier file stays byte for byte and nothing is left beside it; with one block free
// for a file that fits in it, the save is whole. A failure is told once.
TEST_F(SettingsFiles, ASaveOnAFullDiskKeepsTheEarlierFileAndIsToldOnce) {
    const DiskCase cases[] = {
        {"full", 0, false, false},
        {"one block free, two needed", 1, true, false},
        {"one block free, one needed", 1, false, true},
    };
    testsupport::ScopedScriptedPrompts prompts;
    prompts->allowMessages();
    platform::tellNextSettingsFailure();
    for (const DiskCase& disk : cases) {
        for (const Writer& writer : writers()) {
            SCOPED_TRACE(std::string(disk.name) + ", " + writer.name);
            testsupport::SmallFileSystem small;
            if (!small.mounted())
                GTEST_SKIP() << small.skipReason().toStdString();
            useFolder(small.path(QStringLiteral("config")));
            const QString path = file(writer.profile ? profilePart() : kSettingsPart);
            ASSERT_TRUE(writer.save(1));
            if (disk.largeFile) {
                platform::SettingsFile padded(path);
                padded.setValue(QStringLiteral("Padding/Text"), QString(6000, QLatin1Char('p')));
                ASSERT_TRUE(padded.save().isEmpty());
            }
            const QByteArray earlier = fileBytes(path);
            ASSERT_FALSE(earlier.isEmpty());
            const QStringList before = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
            small.fill(disk.freeBlocks);

            EXPECT_EQ(writer.save(2), disk.saved);
            const QByteArray after = fileBytes(path);
            if (disk.saved) {
                EXPECT_NE(after, earlier);
                EXPECT_EQ(platform::SettingsFile(path).readWhole(), true);
            } else {
                EXPECT_EQ(after, earlier);
            }
            EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), before);
        }
    }
    EXPECT_EQ(prompts->texts().size(), 1) << prompts->texts().join(QLatin1Char('\n')).toStdString();
}

// Whatever is at the path that is no regular file stays what it is: a save never replaces a
// pipe, a device or a folder, and says it failed.
TEST_F(SettingsFiles, ASaveNeverReplacesWhatIsNoRegularFile) {
    testsupport::ScopedScriptedPrompts prompts;
    prompts->allowMessages();
    std::vector<OddFile> odd = oddFiles();
    odd.push_back({"device node",
                   [](const QString& path) {
                       return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) ==
                              0;
                   },
                   S_IFCHR});
    for (const Writer& writer : writers()) {
        for (const OddFile& thing : odd) {
            SCOPED_TRACE(std::string(writer.name) + " on a " + thing.name);
            clear();
            const QString path = file(writer.profile ? profilePart() : kSettingsPart);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            if (!thing.make(path)) {
                // Making a device node takes the right to.
                continue;
            }
            bool saved = true;
            testsupport::runBounded(QString::fromLatin1(writer.name), [&] { saved = writer.save(3); });
            EXPECT_FALSE(saved);
            EXPECT_EQ(fileKindAt(path), thing.kind);
        }
    }
}

// Each way a settings path can hold something that is no settings file.
struct Unusable {
    const char* name;
    std::function<bool(const QString& path)> make;
    const char* said;
};

std::vector<Unusable> unusableFiles() {
    std::vector<Unusable> things;
    for (const OddFile& odd : oddFiles())
        things.push_back({odd.name, odd.make,
                          odd.kind == S_IFDIR   ? "folder"
                          : odd.kind == S_IFIFO ? "pipe"
                                                : "device"});
    things.push_back({"device node",
                      [](const QString& path) {
                          return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600,
                                         makedev(1, 3)) == 0;
                      },
                      "device"});
    things.push_back({"link loop",
                      [](const QString& path) {
                          return QFile::link(path + QStringLiteral(".other"), path) &&
                                 QFile::link(path, path + QStringLiteral(".other"));
                      },
                      "symbolic links"});
    things.push_back(
        {"file over 1 MiB",
         [](const QString& path) {
             return platform::saveFileWhole(path, QByteArray(platform::kSettingsFileCap + 1, ';')).isEmpty();
         },
         "larger than"});
    return things;
}

// A settings file that cannot be used is told once in a run, naming it, however many parts of
// the program read it and try to save it; at the next run it is told again.
TEST_F(SettingsFiles, AFileThatCannotBeUsedIsToldOncePerRun) {
    for (const Unusable& thing : unusableFiles()) {
        for (const bool profile : {false, true}) {
            SCOPED_TRACE(std::string(thing.name) + (profile ? " as the profile" : " as the settings"));
            clear();
            platform::tellNextSettingsFailure();
            const QString path = file(profile ? profilePart() : kSettingsPart);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            if (!thing.make(path))
                continue; // making a device node takes the right to
            testsupport::ScopedScriptedPrompts prompts;
            prompts->allowMessages();
            for (int run = 0; run < 2; ++run) {
                // A file too large was set aside by the run before, and a new one saved.
                if (run > 0 && fileKindAt(path) == S_IFREG) {
                    ASSERT_TRUE(QFile::remove(path));
                    ASSERT_TRUE(thing.make(path));
                }
                for (const Reader& reader : readers()) {
                    if (reader.profile == profile)
                        testsupport::runBounded(QString::fromLatin1(reader.name), [&] { reader.read(); });
                }
                for (const Writer& writer : writers()) {
                    if (writer.profile == profile)
                        testsupport::runBounded(QString::fromLatin1(writer.name), [&] { writer.save(4); });
                }
                ASSERT_EQ(prompts->texts().size(), run + 1) << prompts->texts().join('\n').toStdString();
                const QString told = prompts->texts().back();
                EXPECT_TRUE(told.contains(path)) << told.toStdString();
                EXPECT_TRUE(told.contains(QLatin1String(thing.said))) << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("default settings"))) << told.toStdString();
                platform::tellNextSettingsFailure();
            }
        }
    }
}

// Readers on several threads at once find a file too large: it is set aside once, beside the
// one an earlier run set aside, which stays as it was.
TEST_F(SettingsFiles, AFileTooLargeIsSetAsideOnceBesideEarlierOnesWhenReadersRace) {
    testsupport::ScopedScriptedPrompts prompts;
    prompts->allowMessages();
    const QString path = file(kSettingsPart);
    const QByteArray earlier =
        "[Initialization]\nRecOptions=5\n;" + QByteArray(platform::kSettingsFileCap, 'e');
    const QByteArray large =
        "[Initialization]\nRecOptions=6\n;" + QByteArray(platform::kSettingsFileCap, 'l');
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        clear();
        platform::tellNextSettingsFailure();
        write(kSettingsPart + QStringLiteral(".too-large"), earlier);
        write(kSettingsPart, large);
        std::vector<std::thread> readers;
        std::atomic<bool> go{false};
        for (int reader = 0; reader < 8; ++reader) {
            readers.emplace_back([&go] {
                while (!go)
                    std::this_thread::yield();
                CAppIni ini;
                ini.Exchange(false);
            });
        }
        go = true;
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(fileBytes(path + QStringLiteral(".too-large")), earlier);
        EXPECT_EQ(fileBytes(path + QStringLiteral(".too-large.2")), large);
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

// A settings file without its owner's write bit is not replaced, whoever runs the program
// (root may write it): the save fails, the file stays byte for byte with its bits, and the
// failure is told once.
TEST_F(SettingsFiles, AWriteProtectedFileIsNotReplacedAndTheFailureIsTold) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        clear();
        platform::tellNextSettingsFailure();
        testsupport::ScopedScriptedPrompts prompts;
        prompts->allowMessages();
        const QString path = file(writer.profile ? profilePart() : kSettingsPart);
        ASSERT_TRUE(writer.save(1));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        const QByteArray earlier = fileBytes(path);

        EXPECT_FALSE(writer.save(2));
        EXPECT_FALSE(writer.save(3));
        EXPECT_EQ(fileBytes(path), earlier);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0444u);
        ASSERT_EQ(prompts->texts().size(), 1);
        EXPECT_TRUE(prompts->texts().front().contains(QStringLiteral("write-protected")))
            << prompts->texts().front().toStdString();
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// What QSettings reads from a file, key by key.
std::map<QString, QVariant> asQSettingsReads(const QString& path) {
    const QSettings settings(path, QSettings::IniFormat);
    std::map<QString, QVariant> values;
    for (const QString& key : settings.allKeys()) {
        if (settings.value(key).isValid())
            values[key] = settings.value(key);
    }
    return values;
}

// Keys QSettings takes in its own way (a slash at the end, doubled, at the start) and values
// it escapes are saved so that they read back as they were set.
TEST_F(SettingsFiles, EveryKeyAndValueSetReadsBackAfterASave) {
    const QString path = file(kSettingsPart);
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("Odd/Name/"), QStringLiteral("ends in a slash")},
        {QStringLiteral("Odd//Doubled"), QStringLiteral("doubled slash")},
        {QStringLiteral("/Odd/Leading"), QStringLiteral("a, b; c \"d\" =e")},
        {QStringLiteral("Odd/Key with = and ;"), QStringLiteral("@at")},
    };
    {
        platform::SettingsFile written(path);
        for (const auto& [key, value] : values)
            written.setValue(key, value);
        ASSERT_TRUE(written.save().isEmpty());
    }
    const platform::SettingsFile read(path);
    EXPECT_TRUE(read.readWhole()) << read.problem().toStdString();
    for (const auto& [key, value] : values)
        EXPECT_EQ(read.text(key), value) << key.toStdString();
}

// A file edited by hand, with values that hold commas (a list, unquoted), semicolons (a
// comment, unquoted) and quotes, and keys with escapes: after a save of other values, every
// value reads as it read before.
TEST_F(SettingsFiles, HandEditedValuesAreKeptAcrossASave) {
    const QByteArray handEdited = "; settings edited by hand\n"
                                  "[Update]\n"
                                  "ServerBase=\"http://a.example/x?a=1,b=2;c\"\n"
                                  "List=one, two,three\n"
                                  "Commented=value ; the rest is a comment\n"
                                  "Quoted=say \\\"hi\\\", then \"go; on, quoted\"\n"
                                  "Equals=x=y\n"
                                  "Slash%2F=holds nothing QSettings can give\n"
                                  "Spaced%20Key=  kept  \n"
                                  "Bytes=@ByteArray(raw bytes)\n"
                                  "\n"
                                  "[Initialization]\n"
                                  "RecOptions=5\n"
                                  "GameWidth=800\n";
    write(kSettingsPart, handEdited);
    const QString path = file(kSettingsPart);
    const std::map<QString, QVariant> before = asQSettingsReads(path);
    ASSERT_GE(before.size(), 9u);
    EXPECT_EQ(before.at(QStringLiteral("Update/List")).toStringList(),
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));

    CAppIni ini;
    ASSERT_TRUE(ini.Exchange(false));
    EXPECT_EQ(ini.RecOptions, 5);
    EXPECT_EQ(ini.GameWidth, 800);
    ini.RecOptions = 7;
    ASSERT_TRUE(ini.Exchange(true));

    const std::map<QString, QVariant> after = asQSettingsReads(path);
    for (const auto& [key, value] : before) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_EQ(after.count(key), 1u);
        if (key == QStringLiteral("Initialization/RecOptions"))
            EXPECT_EQ(after.at(key).toString(), QStringLiteral("7"));
        else
            EXPECT_EQ(after.at(key), value);
    }
    EXPECT_EQ(platform::updateServerBase(), QStringLiteral("http://a.example/x?a=1,b=2;c"));
}

// Saves from two parts of the program keep each other's values: each puts its own into the
// file as it is then.
TEST_F(SettingsFiles, SavesOfDifferentPartsKeepEachOthersValues) {
    CAppIni ini;
    ASSERT_TRUE(ini.Exchange(false));
    ASSERT_TRUE(platform::QtDesktopMouseSettings().setPointerSpeed(7, platform::DesktopChangeScope::Saved));
    ini.RecOptions = 9;
    ASSERT_TRUE(ini.Exchange(true));
    EXPECT_EQ(platform::QtDesktopMouseSettings().values().pointerSpeed, 7);
    CAppIni again;
    ASSERT_TRUE(again.Exchange(false));
    EXPECT_EQ(again.RecOptions, 9);
}

// A value set and a value read: the same when QSettings gives back what was set, and a list
// only item by item.
TEST(SettingValues, AValueReadBackIsTheOneSetOnlyWhenEveryItemIs) {
    const double nan = std::nan("");
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    const struct {
        const char* name;
        QVariant set;
        QVariant read;
        bool same;
    } cases[] = {
        {"the same list", ab, ab, true},
        {"a list without its last item", ab, QStringList{QStringLiteral("a")}, false},
        {"a list in another order", ab, QStringList{QStringLiteral("b"), QStringLiteral("a")}, false},
        {"a list with an item changed", ab, QStringList{QStringLiteral("a"), QStringLiteral("c")}, false},
        {"a list read as its first item", ab, QStringLiteral("a"), false},
        {"a text read as a list", QStringLiteral("a"), ab, false},
        {"one item read as its text", QStringList{QStringLiteral("a")}, QStringLiteral("a"), true},
        {"one item read as another text", QStringList{QStringLiteral("a")}, QStringLiteral("b"), false},
        {"no item read as no value", QStringList{}, QVariant(), true},
        {"no item read as an empty text", QStringList{}, QString(), false},
        {"numbers read as texts", QVariantList{1, QStringLiteral("x,y")},
         QStringList{QStringLiteral("1"), QStringLiteral("x,y")}, true},
        {"rectangles, one changed", QVariantList{QRect(1, 2, 3, 4), QRect(5, 6, 7, 8)},
         QVariantList{QRect(1, 2, 3, 4), QRect(5, 6, 7, 9)}, false},
        {"another rectangle", QRect(1, 2, 3, 4), QRect(1, 2, 3, 5), false},
        {"a number read as its text", qulonglong(4294967295u), QStringLiteral("4294967295"), true},
        {"a number read as another", 5, QStringLiteral("6"), false},
        {"a number read as a text with leading zeros", 7, QStringLiteral("007"), false},
        {"no number read as its text", nan, QStringLiteral("nan"), true},
        {"a map holding no number", QVariantMap{{QStringLiteral("k"), nan}},
         QVariantMap{{QStringLiteral("k"), nan}}, true},
        {"a map with a value changed", QVariantMap{{QStringLiteral("k"), 1}},
         QVariantMap{{QStringLiteral("k"), 2}}, false},
        {"a text read as no value", QStringLiteral("a"), QVariant(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::sameSettingValue(c.set, c.read), c.same) << c.name;
}

// Lists of every kind saved by the program read back as QSettings gives them, and the save
// counts them as whole.
TEST_F(SettingsFiles, ListsSavedReadBackAsQSettingsGivesThem) {
    const QString path = file(kSettingsPart);
    const std::pair<QString, QVariant> values[] = {
        {QStringLiteral("L/Two"), QStringList{QStringLiteral("a, b"), QStringLiteral("@c")}},
        {QStringLiteral("L/One"), QStringList{QStringLiteral("only")}},
        {QStringLiteral("L/None"), QStringList{}},
        {QStringLiteral("L/Mixed"), QVariantList{1, QRect(1, 2, 3, 4), QStringLiteral("x")}},
        {QStringLiteral("L/OneRect"), QVariantList{QRect(1, 2, 3, 4)}},
    };
    {
        platform::SettingsFile written(path);
        for (const auto& [key, value] : values)
            written.setValue(key, value);
        ASSERT_EQ(written.save(), QString());
    }
    const platform::SettingsFile read(path);
    const QSettings qt(path, QSettings::IniFormat);
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(read.value(key), qt.value(key));
        EXPECT_TRUE(platform::sameSettingValue(value, read.value(key)));
        EXPECT_EQ(qt.value(key).toStringList().size(), value.toList().size());
    }
}

// Keys edited by hand with a slash at an end or doubled: QSettings gives no value for them, and
// would write one ending in a slash as a line it cannot read. A save leaves them out and says
// so once, naming them; every other value stays.
TEST_F(SettingsFiles, KeysWithOddSlashesThatASaveLeavesOutAreToldOnce) {
    write(kSettingsPart, "[Odd]\n"
                         "trailing%2F=1\n"
                         "%2Flead=2\n"
                         "a%2F%2Fb=3\n"
                         "plain=4\n"
                         "[Initialization]\n"
                         "RecOptions=5\n");
    testsupport::ScopedScriptedPrompts prompts;
    prompts->allowMessages();
    platform::tellNextSettingsFailure();
    for (const int value : {7, 8}) {
        ASSERT_TRUE(platform::changeSettings(QString::fromLatin1(platform::kSettingsOrganization),
                                             QString::fromLatin1(platform::kSettingsApplication),
                                             {{QStringLiteral("Initialization/RecOptions"), value}}));
    }
    ASSERT_EQ(prompts->texts().size(), 1) << prompts->texts().join('\n').toStdString();
    const QString told = prompts->texts().front();
    EXPECT_TRUE(told.contains(file(kSettingsPart))) << told.toStdString();
    for (const char* key : {"\"Odd/trailing/\"", "\"Odd//lead\"", "\"Odd/a//b\""})
        EXPECT_TRUE(told.contains(QLatin1String(key))) << key << ": " << told.toStdString();
    const platform::SettingsFile saved(file(kSettingsPart));
    EXPECT_TRUE(saved.readWhole());
    EXPECT_TRUE(saved.droppedKeys().isEmpty());
    EXPECT_EQ(saved.text(QStringLiteral("Odd/plain")), QStringLiteral("4"));
    EXPECT_EQ(saved.text(QStringLiteral("Initialization/RecOptions")), QStringLiteral("8"));
    platform::tellNextSettingsFailure();
}

// Keys with odd slashes are told when the file is read, as what the next save will do, once
// for the file; where a save comes before the word is shown (it waits for the first window),
// the word says what the save did, and the log says it as the box does.
TEST_F(SettingsFiles, KeysWithOddSlashesAreToldAtTheReadOnceAndTrueWhenShown) {
    const struct {
        const char* name;
        bool savedBeforeShown;
        const char* said;
    } cases[] = {
        {"shown before a save", false, "will be left out when the settings are next saved"},
        {"a save while the word waits", true, "were left out when the settings were saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(kSettingsPart, "[Odd]\ntrailing%2F=1\na%2F%2Fb=3\n[Initialization]\nRecOptions=5\n");
        testsupport::ScopedScriptedPrompts prompts;
        prompts->allowMessages();
        const testsupport::LogCapture log;
        platform::tellNextSettingsFailure();
        platform::holdSettingsMessages();
        CAppIni loaded;
        EXPECT_TRUE(loaded.Exchange(false));
        EXPECT_EQ(loaded.RecOptions, 5);
        EXPECT_EQ(platform::programSetting(QStringLiteral("Initialization/RecOptions")), QStringLiteral("5"));
        const auto save = [] {
            EXPECT_TRUE(platform::changeSettings(QString::fromLatin1(platform::kSettingsOrganization),
                                                 QString::fromLatin1(platform::kSettingsApplication),
                                                 {{QStringLiteral("Initialization/RecOptions"), 6}}));
        };
        if (c.savedBeforeShown)
            save();
        EXPECT_TRUE(prompts->texts().isEmpty()) << "told before the first window";
        platform::releaseSettingsMessages();
        save();
        const platform::SettingsFile again(file(kSettingsPart));
        ASSERT_EQ(prompts->texts().size(), 1) << prompts->texts().join('\n').toStdString();
        const QString told = prompts->texts().front();
        EXPECT_TRUE(told.contains(QLatin1String(c.said))) << told.toStdString();
        EXPECT_TRUE(told.contains(file(kSettingsPart))) << told.toStdString();
        for (const char* key : {"\"Odd/trailing/\"", "\"Odd/a//b\""})
            EXPECT_TRUE(told.contains(QLatin1String(key))) << key << ": " << told.toStdString();
        EXPECT_TRUE(again.droppedKeys().isEmpty());
        const QStringList logged = log.lines().filter(QStringLiteral("left out"));
        EXPECT_EQ(logged, QStringList{told}) << log.lines().join('\n').toStdString();
        platform::tellNextSettingsFailure();
    }
}

// Points the private copies at a folder for a test.
class PrivateCopiesIn {
public:
    explicit PrivateCopiesIn(const QString& folder) { platform::setPrivateCopyPlaceForTesting(folder); }
    ~PrivateCopiesIn() { platform::setPrivateCopyPlaceForTesting({}); }
    PrivateCopiesIn(const PrivateCopiesIn&) = delete;
    PrivateCopiesIn& operator=(const PrivateCopiesIn&) = delete;
};

// With no room for a private copy, every reader gives its default and every save fails; it
// is told once, naming the temporary folder, not the settings file, as what stands in the way.
TEST_F(SettingsFiles, NoRoomForAPrivateCopyIsToldOnceNamingTheFolder) {
    testsupport::SmallFileSystem small;
    if (!small.mounted())
        GTEST_SKIP() << small.skipReason().toStdString();
    const QString place = small.path(QStringLiteral("temporary"));
    ASSERT_TRUE(QDir().mkpath(place));
    std::map<std::string, QString> defaults;
    for (const Reader& reader : readers())
        defaults[reader.name] = reader.read();
    for (const Reader& reader : readers())
        write(reader.profile ? profilePart() : kSettingsPart, reader.stored);
    const QByteArray settingsBefore = fileBytes(file(kSettingsPart));
    testsupport::ScopedScriptedPrompts prompts;
    prompts->allowMessages();
    platform::tellNextSettingsFailure();
    {
        const PrivateCopiesIn full(place);
        small.fill();
        for (const Reader& reader : readers())
            EXPECT_EQ(reader.read(), defaults[reader.name]) << reader.name;
        for (const Writer& writer : writers())
            EXPECT_FALSE(writer.save(5)) << writer.name;
    }
    EXPECT_EQ(fileBytes(file(kSettingsPart)), settingsBefore);
    ASSERT_EQ(prompts->texts().size(), 1) << prompts->texts().join('\n').toStdString();
    const QString told = prompts->texts().front();
    EXPECT_TRUE(told.contains(QStringLiteral("temporary folder \"%1\"").arg(place))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("default settings"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("neither read nor replaced"))) << told.toStdString();
    platform::tellNextSettingsFailure();
}

// A start with no room for private copies: the profile's first save and the settings' read both
// come to the full folder; it is told once, and only when the first window is on screen.
TEST_F(SettingsFiles, NoRoomForAPrivateCopyAtTheStartIsToldOnceAfterTheFirstWindow) {
    testsupport::SmallFileSystem small;
    if (!small.mounted())
        GTEST_SKIP() << small.skipReason().toStdString();
    const QString place = small.path(QStringLiteral("temporary"));
    ASSERT_TRUE(QDir().mkpath(place));
    write(kSettingsPart, "[Initialization]\nRecOptions=5\n");
    testsupport::ScopedScriptedPrompts prompts;
    prompts->allowMessages();
    platform::tellNextSettingsFailure();
    platform::holdSettingsMessages();
    {
        const PrivateCopiesIn full(place);
        small.fill();
        EXPECT_EQ(platform::GetProfileString(QStringLiteral("S"), QStringLiteral("E")), QString());
        EXPECT_FALSE(
            platform::WriteProfileString(QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("v")));
        CAppIni loaded;
        EXPECT_FALSE(loaded.Exchange(false));
        EXPECT_FALSE(loaded.Exchange(true));
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('\n').toStdString();
        platform::releaseSettingsMessages();
    }
    ASSERT_EQ(prompts->texts().size(), 1) << prompts->texts().join('\n').toStdString();
    EXPECT_TRUE(prompts->texts().front().contains(QStringLiteral("temporary folder \"%1\"").arg(place)))
        << prompts->texts().front().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file(profilePart())));
    platform::tellNextSettingsFailure();
}

// Private copies of processes that are gone go; those of a process that runs, and everything
// that is not one of this user's copies, stay.
TEST_F(SettingsFiles, OnlyPrivateCopiesOfProcessesThatAreGoneAreRemoved) {
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const PrivateCopiesIn in(place.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const QString gone = QString::number(child);
    const QString elsewhere = place.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/inside")));

    const auto folder = [](const QString& path) {
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/deeper")));
        EXPECT_TRUE(platform::saveFileWhole(path + QStringLiteral("/settings.ini"), "[S]\nk=1\n").isEmpty());
        EXPECT_TRUE(platform::saveFileWhole(path + QStringLiteral("/.hidden.Ab12Cd"), "x").isEmpty());
        return true;
    };
    const struct {
        const char* name;
        QString entry;
        std::function<bool(const QString& path)> make;
        bool removed;
    } cases[] = {
        {"a gone process's copy", QStringLiteral("tolvarn-settings-%1-aB3dE9").arg(gone), folder, true},
        {"this process's copy", QStringLiteral("tolvarn-settings-%1-aB3dE9").arg(::getpid()), folder, false},
        {"the first process's copy", QStringLiteral("tolvarn-settings-1-aB3dE9"), folder, false},
        {"a copy without a process number", QStringLiteral("tolvarn-settings-aB3dE9"), folder, false},
        {"a file under a copy's name", QStringLiteral("tolvarn-settings-%1-file01").arg(gone),
         [](const QString& path) { return platform::saveFileWhole(path, "x").isEmpty(); }, false},
        {"a link under a copy's name", QStringLiteral("tolvarn-settings-%1-link01").arg(gone),
         [&](const QString& path) { return QFile::link(elsewhere, path); }, false},
        {"another user's copy", QStringLiteral("tolvarn-settings-%1-other1").arg(gone),
         [&](const QString& path) {
             return folder(path) && ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
         },
         false},
    };
    std::vector<bool> made;
    for (const auto& c : cases)
        made.push_back(c.make(place.filePath(c.entry)));

    // A process killed while it writes its private copy (here: past its file size limit).
    write(kSettingsPart, "[Initialization]\nRecOptions=5\n");
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        const rlimit none{0, 0};
        const rlimit tiny{8, 8};
        ::setrlimit(RLIMIT_CORE, &none);
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        const platform::SettingsFile read(file(kSettingsPart));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const QStringList left =
        QDir(place.path()).entryList({QStringLiteral("tolvarn-settings-%1-*").arg(killed)}, QDir::Dirs);
    ASSERT_EQ(left.size(), 1);

    platform::removeLeftoverPrivateCopies();
    EXPECT_FALSE(QFileInfo::exists(place.filePath(left.front())));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (!made[i])
            continue; // changing a folder's owner takes the right to
        EXPECT_EQ(!QFileInfo(place.filePath(cases[i].entry)).exists(), cases[i].removed) << cases[i].name;
    }
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/inside")));
}

} // namespace
