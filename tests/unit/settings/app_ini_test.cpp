/*
 * Tests CAppIni::Exchange, which loads (false) or saves (true) the Initialization group of the
 * settings file and returns whether that worked. The native user-scope store is moved into a
 * temporary folder; tests write the file text directly and read it back with QSettings in INI
 * format. kValues lets loops check every key, member and default at once, through defaults, round
 * trips, non-DWORD numbers, foreign keys, unreadable or garbled files, a failed write and bad
 * screen sizes.
 */
#include "platform/app_ini.h"

#include <csignal>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One stored value: its key in the Initialization group, the CAppIni member it loads into, reached
// through a pointer to member, and the value it takes when the key is absent or unusable.
struct Expected {
    const char* name;
    std::int32_t CAppIni::*member;
    std::int32_t defaultValue;
};

// In the order the store walks them; GameWidth and GameHeight come from the screen.
const Expected kValues[] = {
    {"MacroOptions", &CAppIni::MacroOptions, 136},
    {"RecOptions", &CAppIni::RecOptions, 183},
    {"EditOptions", &CAppIni::EditOptions, 0},
    {"HangulKeyboard", &CAppIni::HangulKeyboard, 0},
    {"GameWidth", &CAppIni::GameWidth, CAppIni::kFallbackScreenWidth},
    {"GameHeight", &CAppIni::GameHeight, CAppIni::kFallbackScreenHeight},
    {"WindowSX", &CAppIni::WindowSX, 100},
    {"WindowSY", &CAppIni::WindowSY, 100},
    {"DebugSX", &CAppIni::DebugSX, 200},
    {"DebugSY", &CAppIni::DebugSY, 200},
    {"StatusSX", &CAppIni::StatusSX, 300},
    {"StatusSY", &CAppIni::StatusSY, 300},
    {"EventDelay", &CAppIni::EventDelay, 33},
    {"KeyMacroRun", &CAppIni::KeyMacroRun, 123},
    {"KeyMacroRecord", &CAppIni::KeyMacroRecord, 122},
    {"KeyMousePosCapture", &CAppIni::KeyMousePosCapture, 121},
    {"KeyMacroColorStart", &CAppIni::KeyMacroColorStart, 120},
    {"KeyMacroColorStop", &CAppIni::KeyMacroColorStop, 119},
    {"RecMouseDistance", &CAppIni::RecMouseDistance, 10},
    {"RecEventTimeInterval", &CAppIni::RecEventTimeInterval, 20},
    {"SequenceStart", &CAppIni::SequenceStart, 1000},
    {"MacroSel", &CAppIni::MacroSel, 0},
    {"DelayTime", &CAppIni::DelayTime, 33},
};

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // Points the native user-scope store at the temporary folder, so Exchange reads and writes
        // storeFile.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }

    QString storeFile() const {
        return m_folder.filePath(QStringLiteral("TOLVARN/TolvarnControlCenter.conf"));
    }

    // Truncates and replaces the whole file on each call, creating the folder first; the file
    // closes when the QFile leaves scope.
    void writeStore(const QByteArray& text) {
        QDir().mkpath(m_folder.filePath(QStringLiteral("TOLVARN")));
        QFile file(storeFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Reads the raw text of a key, so the form a number was written in can be checked, such as
    // unsigned 4294967295 rather than -1.
    QString storedText(const char* name) const {
        QSettings settings(storeFile(), QSettings::IniFormat);
        return settings.value(QStringLiteral("Initialization/") + QString::fromLatin1(name)).toString();
    }

    QTemporaryDir m_folder;
};

TEST_F(SettingsStore, EmptyStoreGivesDefaultsAndSavingWritesAllValues) {
    CAppIni ini;
    EXPECT_TRUE(ini.Exchange(false));
    for (const Expected& value : kValues)
        EXPECT_EQ(ini.*value.member, value.defaultValue) << value.name;

    EXPECT_TRUE(ini.Exchange(true));
    QSettings settings(storeFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Initialization"));
    EXPECT_EQ(settings.childKeys().size(), 23);
    for (const Expected& value : kValues)
        EXPECT_EQ(settings.value(QString::fromLatin1(value.name)).toInt(), value.defaultValue) << value.name;
}

TEST_F(SettingsStore, RoundTripKeepsEveryValue) {
    CAppIni first;
    // next += 7 gives 4, 11, 18 and so on, a different value per member, so a value stored under
    // the wrong key would show.
    std::int32_t next = -3;
    for (const Expected& value : kValues)
        first.*value.member = next += 7;
    first.RecOptions = static_cast<std::int32_t>(0xFFFFFFFFu); // a DWORD with every bit set
    ASSERT_TRUE(first.Exchange(true));

    CAppIni second;
    ASSERT_TRUE(second.Exchange(false));
    for (const Expected& value : kValues)
        EXPECT_EQ(second.*value.member, first.*value.member) << value.name;
    EXPECT_EQ(storedText("RecOptions"), QStringLiteral("4294967295"));
}

TEST_F(SettingsStore, ValueThatIsNoDwordFallsBackToItsDefault) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // After trimming, a value is kept when it fits 32 bits as signed or unsigned: 4294967295
    // becomes -1, while 4294967296, -2147483649, text, decimals and empty values fall back to the
    // EventDelay default 33.
    const Case cases[] = {
        {"abc", 33},         {"1.5", 33},        {"", 33},     {"4294967296", 33},
        {"-2147483649", 33}, {"4294967295", -1}, {" 77 ", 77}, {"-5", -5},
    };
    for (const Case& c : cases) {
        writeStore(QByteArray("[Initialization]\nEventDelay=") + c.text + "\n");
        CAppIni ini;
        EXPECT_TRUE(ini.Exchange(false));
        EXPECT_EQ(ini.EventDelay, c.expected) << '"' << c.text << '"';
        EXPECT_EQ(ini.MacroOptions, 136);
    }
}

TEST_F(SettingsStore, ValuesNoCodeReadsSurviveUnchanged) {
    writeStore("[Initialization]\nWindowSX=555\nMacroSel=-9\nHangulKeyboard=4000000000\n"
               "SomethingElse=kept\n[Other]\nLastFolder=/home/x\n");
    CAppIni ini;
    ASSERT_TRUE(ini.Exchange(false));
    EXPECT_EQ(ini.WindowSX, 555);
    ASSERT_TRUE(ini.Exchange(true));

    QSettings settings(storeFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("Initialization/WindowSX")).toString(), QStringLiteral("555"));
    // A negative value is saved in unsigned form, 2^32 - 9 = 4294967287, and 4000000000, above the
    // int32 range, comes back as written; unknown keys and other groups are kept.
    EXPECT_EQ(settings.value(QStringLiteral("Initialization/MacroSel")).toString(),
              QStringLiteral("4294967287"));
    EXPECT_EQ(settings.value(QStringLiteral("Initialization/HangulKeyboard")).toString(),
              QStringLiteral("4000000000"));
    EXPECT_EQ(settings.value(QStringLiteral("Initialization/SomethingElse")).toString(),
              QStringLiteral("kept"));
    EXPECT_EQ(settings.value(QStringLiteral("Other/LastFolder")).toString(), QStringLiteral("/home/x"));
}

TEST_F(SettingsStore, UnreadableStoreGivesDefaults) {
    // A folder where the file should be cannot be read.
    ASSERT_TRUE(QDir().mkpath(storeFile()));
    CAppIni ini;
    // These are reset to defaults by the failed load, so no earlier value survives it.
    ini.MacroOptions = 1;
    ini.KeyMacroRecord = 2;
    EXPECT_FALSE(ini.Exchange(false));
    for (const Expected& value : kValues)
        EXPECT_EQ(ini.*value.member, value.defaultValue) << value.name;
    // Saving fails too, since a folder stands where the file must go.
    EXPECT_FALSE(ini.Exchange(true));
}

TEST_F(SettingsStore, GarbledLineLosesNoValueAroundIt) {
    writeStore("[Initialization]\nWindowSX=555\nthis line is garbled\nKeyMacroRecord=65\n");
    CAppIni ini;
    EXPECT_FALSE(ini.Exchange(false)); // said, but what could be read is used
    EXPECT_EQ(ini.WindowSX, 555);
    EXPECT_EQ(ini.KeyMacroRecord, 65);
    EXPECT_EQ(ini.DebugSX, 200);
    ini.DelayTime = 77;
    EXPECT_TRUE(ini.Exchange(true));

    EXPECT_EQ(storedText("WindowSX"), QStringLiteral("555"));
    EXPECT_EQ(storedText("KeyMacroRecord"), QStringLiteral("65"));
    EXPECT_EQ(storedText("DelayTime"), QStringLiteral("77"));
    // Reading the saved file now succeeds: the save left no garbled line behind.
    CAppIni again;
    EXPECT_TRUE(again.Exchange(false));
    EXPECT_EQ(again.WindowSX, 555);
}

TEST_F(SettingsStore, GarbledLineElsewhereDoesNotTurnASaveIntoAFailure) {
    const char* const files[] = {
        "garbled before every group\n[Initialization]\nWindowSX=555\n",
        "[Other]\ngarbled in a group before\n[Initialization]\nWindowSX=555\n",
        "[Initialization]\nWindowSX=555\n[Other]\ngarbled in a group after\n",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        writeStore(text);
        CAppIni ini;
        // The load result is ignored; only the save, which must succeed wherever the garbled line
        // stands, is checked.
        ini.Exchange(false);
        EXPECT_EQ(ini.WindowSX, 555);
        ini.DelayTime = 77;
        EXPECT_TRUE(ini.Exchange(true));
        EXPECT_EQ(storedText("WindowSX"), QStringLiteral("555"));
        EXPECT_EQ(storedText("DelayTime"), QStringLiteral("77"));
    }
}

TEST_F(SettingsStore, FailedWriteAfterAGarbledReadIsStillAFailure) {
    writeStore("[Other]\ngarbled\n[Initialization]\nWindowSX=555\n");
    CAppIni ini;
    ini.Exchange(false);
    ini.DelayTime = 77;
    // The settings lock file can be written, a whole settings file cannot, whoever runs
    // the test.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process; limit and handler are put back before the result is checked, so later tests write
    // normally.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool saved = ini.Exchange(true);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
}

TEST_F(SettingsStore, ZeroOrNegativeScreenSizeNeverBecomesADivisor) {
    // Zero and negative sizes are replaced by DefaultGameWidth and DefaultGameHeight, which must
    // be above zero.
    writeStore("[Initialization]\nGameWidth=0\nGameHeight=-768\n");
    CAppIni ini;
    ASSERT_TRUE(ini.Exchange(false));
    EXPECT_EQ(ini.GameWidth, CAppIni::DefaultGameWidth());
    EXPECT_EQ(ini.GameHeight, CAppIni::DefaultGameHeight());
    EXPECT_GT(ini.GameWidth, 0);
    EXPECT_GT(ini.GameHeight, 0);
}

} // namespace
