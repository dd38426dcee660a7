/*
 * Checks QtDesktopMouseSettings, which applies the double-click time and wheel lines to Qt's style
 * hints, keeps pointer speed itself, and with the Saved scope also writes all three into QSettings
 * so that a new instance loads and reapplies them. The fixture points the user QSettings store at
 * a temporary folder and restores the style hints afterwards, since both are shared by the whole
 * process. The tests also cover range checks, fallbacks for damaged stored values, changes made
 * from another thread, and the recording fake used elsewhere.
 */
#include "platform/desktop_mouse_settings.h"
#include "support/recording_mouse_settings.h"

#include <thread>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::DesktopChangeScope;
using platform::QtDesktopMouseSettings;

class DesktopMouse : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // Every QSettings of user scope in the native format now reads and writes inside the
        // temporary folder, so no test sees a real store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        // The hints are process-wide; saving them here lets TearDown undo each test's changes for
        // the next test.
        m_doubleClick = hints()->mouseDoubleClickInterval();
        m_wheelLines = hints()->wheelScrollLines();
    }
    void TearDown() override {
        hints()->setMouseDoubleClickInterval(m_doubleClick);
        hints()->setWheelScrollLines(m_wheelLines);
    }

    static QStyleHints* hints() { return QGuiApplication::styleHints(); }

    // Reads a key in the DesktopMouse group of the store; an invalid QVariant means the key was
    // never written.
    static QVariant stored(const char* name) {
        const QSettings store(QStringLiteral("TOLVARN"), QStringLiteral("TolvarnControlCenter"));
        return store.value(QStringLiteral("DesktopMouse/") + QLatin1String(name));
    }
    static void store(const char* name, const QVariant& value) {
        QSettings store(QStringLiteral("TOLVARN"), QStringLiteral("TolvarnControlCenter"));
        store.setValue(QStringLiteral("DesktopMouse/") + QLatin1String(name), value);
    }

private:
    QTemporaryDir m_folder;
    int m_doubleClick = 0;
    int m_wheelLines = 0;
};

TEST_F(DesktopMouse, SavedChangesReachTheProgramAndTheStore) {
    QtDesktopMouseSettings settings;
    EXPECT_TRUE(settings.setDoubleClickTime(700, DesktopChangeScope::Saved));
    EXPECT_TRUE(settings.setWheelScrollLines(7, DesktopChangeScope::Saved));
    // Pointer speed has no style hint, so it can only be seen through values() and the store.
    EXPECT_TRUE(settings.setPointerSpeed(15, DesktopChangeScope::Saved));

    EXPECT_EQ(hints()->mouseDoubleClickInterval(), 700);
    EXPECT_EQ(hints()->wheelScrollLines(), 7);
    EXPECT_EQ(settings.values(), (platform::DesktopMouseValues{700, 7, 15}));
    EXPECT_EQ(stored("DoubleClickTime").toUInt(), 700u);
    EXPECT_EQ(stored("PointerSpeed").toInt(), 15);

    // The next start applies them again.
    hints()->setMouseDoubleClickInterval(400);
    hints()->setWheelScrollLines(3);
    // Created after the hints were changed by hand, it must take the stored 700 and 7 and push
    // them back into the hints.
    const QtDesktopMouseSettings next;
    EXPECT_EQ(next.values(), (platform::DesktopMouseValues{700, 7, 15}));
    EXPECT_EQ(hints()->mouseDoubleClickInterval(), 700);
    EXPECT_EQ(hints()->wheelScrollLines(), 7);
}

TEST_F(DesktopMouse, SessionChangesAreNotStored) {
    QtDesktopMouseSettings settings;
    EXPECT_TRUE(settings.setDoubleClickTime(250, DesktopChangeScope::Session));
    EXPECT_EQ(hints()->mouseDoubleClickInterval(), 250);
    EXPECT_EQ(settings.values().doubleClickTime, 250u);
    // A Session change reaches the hints and values() but writes no key.
    EXPECT_FALSE(stored("DoubleClickTime").isValid());
}

TEST_F(DesktopMouse, AScreenPerNotchIsKeptButQtKeepsItsLines) {
    hints()->setWheelScrollLines(3);
    QtDesktopMouseSettings settings;
    // 0xFFFFFFFF, one screen per notch, is accepted and stored, yet the hint keeps its 3 lines.
    EXPECT_TRUE(settings.setWheelScrollLines(0xFFFFFFFF, DesktopChangeScope::Saved));
    EXPECT_EQ(settings.values().wheelScrollLines, 0xFFFFFFFFu);
    EXPECT_EQ(hints()->wheelScrollLines(), 3);
    EXPECT_EQ(QtDesktopMouseSettings().values().wheelScrollLines, 0xFFFFFFFFu);
}

TEST_F(DesktopMouse, ValuesNoDesktopUsesAreRefused) {
    QtDesktopMouseSettings settings;
    const platform::DesktopMouseValues before = settings.values();
    // Speeds 0 and 21 and 101 lines are refused, and a refusal changes neither values() nor the
    // store.
    EXPECT_FALSE(settings.setPointerSpeed(0, DesktopChangeScope::Saved));
    EXPECT_FALSE(settings.setPointerSpeed(21, DesktopChangeScope::Saved));
    EXPECT_FALSE(settings.setWheelScrollLines(101, DesktopChangeScope::Saved));
    EXPECT_EQ(settings.values(), before);
    EXPECT_FALSE(stored("PointerSpeed").isValid());

    // As the desktops do: 0 is the default time, a longer one is cut to 5 s.
    EXPECT_TRUE(settings.setDoubleClickTime(0, DesktopChangeScope::Session));
    EXPECT_EQ(settings.values().doubleClickTime, 500u);
    EXPECT_TRUE(settings.setDoubleClickTime(60000, DesktopChangeScope::Session));
    EXPECT_EQ(settings.values().doubleClickTime, 5000u);
}

TEST_F(DesktopMouse, GarbledStoreValuesFallBackToTheProgramsOwn) {
    hints()->setMouseDoubleClickInterval(450);
    hints()->setWheelScrollLines(4);
    // None of these values can be used: the time is not a number, 4000 lines and speed -3 are out
    // of range.
    store("DoubleClickTime", QStringLiteral("fast"));
    store("WheelScrollLines", 4000);
    store("PointerSpeed", -3);
    const QtDesktopMouseSettings settings;
    // The time and lines fall back to the current hints, 450 and 4, and the speed to 10.
    EXPECT_EQ(settings.values(), (platform::DesktopMouseValues{450, 4, 10}));
}

TEST_F(DesktopMouse, AChangeFromAWorkerReachesTheProgramOnItsOwnThread) {
    QtDesktopMouseSettings settings;
    // The call returns true on the worker, and values() shows the new time at once.
    std::thread worker([&] { EXPECT_TRUE(settings.setDoubleClickTime(640, DesktopChangeScope::Session)); });
    worker.join();
    EXPECT_EQ(settings.values().doubleClickTime, 640u);
    // The hint changes only when the main thread handles its events, so processEvents must run
    // before it is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(hints()->mouseDoubleClickInterval(), 640);
}

// The fake records each setter call with its value and scope, while setValuesFromOutside changes
// only values() and records nothing.
TEST(RecordingDesktopMouse, RecordsEveryChangeInOrder) {
    RecordingMouseSettings fake({500, 3, 10});
    fake.setDoubleClickTime(550, DesktopChangeScope::Saved);
    fake.setPointerSpeed(10, DesktopChangeScope::Saved);
    fake.setValuesFromOutside({600, 2, 12});
    using Change = RecordingMouseSettings::Change;
    using Value = RecordingMouseSettings::Value;
    EXPECT_EQ(fake.changes(), (std::vector<Change>{{Value::DoubleClickTime, 550, DesktopChangeScope::Saved},
                                                   {Value::PointerSpeed, 10, DesktopChangeScope::Saved}}));
    EXPECT_EQ(fake.values(), (platform::DesktopMouseValues{600, 2, 12}));
}

} // namespace
