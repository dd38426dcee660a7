/*
 * Tests ProgramObjects, which loads settings, builds a fixed series of objects, destroys them in
 * reverse when it is destroyed and then saves the settings. A Trace callback records each step, so
 * the tests compare the recorded sequence with kObjectsInOrder. Other tests check that global
 * accessors are null before and after the owner's lifetime and set during it. The last checks that
 * an unusable settings file is reported once, and only after the first window is shown.
 */
#include "app/program_objects.h"
#include "device/device_macro.h"
#include "macros/mm_timer.h"
#include "platform/app_ini.h"
#include "platform/prompts.h"
#include "platform/settings_file.h"
#include "platform/ui/qt_prompts.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ProgramObjectsLifetime : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }

    // The stored value of one setting, or -1 when none is stored.
    int stored(const QString& name) const {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("TOLVARN"),
                        QStringLiteral("TolvarnControlCenter"));
        // A new QSettings object reads the redirected store, and a missing key falls back to -1.
        return store.value(QStringLiteral("Initialization/") + name, -1).toInt();
    }

    ProgramObjects::Trace tracer() {
        // The returned callback appends every traced line to m_trace.
        return [this](const QString& text) { m_trace.append(text); };
    }

    QTemporaryDir m_folder;
    QStringList m_trace;
};

// The order in which the objects are expected to be built; destruction is expected in reverse.
const QStringList kObjectsInOrder{
    QStringLiteral("Zephyk page keys"),        QStringLiteral("mouse command layers"),
    QStringLiteral("device macros"),           QStringLiteral("timer period holder"),
    QStringLiteral("key picker keys"),         QStringLiteral("single-key dialog keys"),
    QStringLiteral("Marrowin page keys"),      QStringLiteral("BLE NumPad page keys"),
    QStringLiteral("NumPad page keys"),        QStringLiteral("split key picker keys"),
    QStringLiteral("split keyboard page keys")};

// A hub that says when it ends.
struct Hub {
    explicit Hub(QStringList& trace) : m_trace(trace) {}
    ~Hub() { m_trace.append(QStringLiteral("hub ended")); }
    QStringList& m_trace;
};

TEST_F(ProgramObjectsLifetime, BuiltInOrderDestroyedInReverseSettingsSavedAfterTheHubEnds) {
    auto objects = std::make_unique<ProgramObjects>(tracer());
    {
        Hub hub(m_trace);
        // The setting changes while the hub lives; the checks below show it is written to the
        // store only when the owner is destroyed.
        g_AppIni.MacroOptions = 4242;
    }
    // The hub has ended and the settings are not written yet.
    EXPECT_EQ(stored(QStringLiteral("MacroOptions")), -1);
    objects.reset();
    EXPECT_EQ(stored(QStringLiteral("MacroOptions")), 4242);

    // The expected sequence: load, each build in order, the hub's end, each destruction in
    // reverse, and then the save.
    QStringList expected{QStringLiteral("settings loaded")};
    for (const QString& name : kObjectsInOrder)
        expected.append(QStringLiteral("built ") + name);
    expected.append(QStringLiteral("hub ended"));
    for (auto name = kObjectsInOrder.rbegin(); name != kObjectsInOrder.rend(); ++name)
        expected.append(QStringLiteral("destroying ") + *name);
    expected.append(QStringLiteral("settings saved"));
    EXPECT_EQ(m_trace, expected);
}

TEST_F(ProgramObjectsLifetime, SettingsAreLoadedBeforeAnythingElse) {
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("TOLVARN"),
                        QStringLiteral("TolvarnControlCenter"));
        store.setValue(QStringLiteral("Initialization/EventDelay"), 77);
    }
    int seenWhenFirstBuilt = 0;
    // Records EventDelay at the first "built" line, which shows that the stored 77 was loaded
    // before any object was built.
    ProgramObjects objects([&](const QString& text) {
        if (text.startsWith(QStringLiteral("built ")) && seenWhenFirstBuilt == 0)
            seenWhenFirstBuilt = g_AppIni.EventDelay;
    });
    EXPECT_EQ(seenWhenFirstBuilt, 77);
}

TEST_F(ProgramObjectsLifetime, TheArraysAndDeviceObjectsLiveExactlyAsLongAsTheOwner) {
    // Before any owner exists, Current and the family lookups return null.
    EXPECT_EQ(ProgramObjects::Current(), nullptr);
    EXPECT_EQ(ZephykKeyArrays::Current(), nullptr);
    EXPECT_EQ(mouseFamily(MouseFamilyIndex::Harvex), nullptr);
    {
        ProgramObjects objects;
        EXPECT_EQ(ProgramObjects::Current(), &objects);
        EXPECT_EQ(CMmTimer::LiveCount(), 1);
        ASSERT_NE(ZephykKeyArrays::Current(), nullptr);
        ASSERT_NE(DorlaniteKeyButtons(), nullptr);
        // The built arrays must have these sizes and control ids.
        EXPECT_EQ(DorlaniteKeyButtons()->size(), 91u);
        EXPECT_EQ(NumPadKeyLabels()->size(), 108u);
        EXPECT_EQ(SplitPickerKeyButtons()->ControlId(0), 1019u);
        EXPECT_EQ(ZephykKeyButtons()->ControlId(98), 1030u);
        EXPECT_EQ(objects.Mouse(MouseFamilyIndex::Jostrel).deviceUpdate.Target(),
                  makeDeviceId(HID_VID, 0xC802));
        EXPECT_EQ(objects.Mouse(MouseFamilyIndex::Harvex3389).deviceUpdate.Target(),
                  makeDeviceId(HID_VID, 0xC806));
        EXPECT_EQ(mouseFamily(MouseFamilyIndex::HarvexPro), &objects.Mouse(MouseFamilyIndex::HarvexPro));
        // A macro is added during the owner's lifetime; the check after the scope shows that the
        // owner's end clears the global list.
        theDeviceMacros.push_back(DeviceMacro{});
    }
    // A run that never opened a device ends without touching one.
    EXPECT_EQ(ProgramObjects::Current(), nullptr);
    EXPECT_EQ(CMmTimer::LiveCount(), 0);
    EXPECT_EQ(KeyboardKeyButtons(), nullptr);
    EXPECT_EQ(KeyboardKeyLabels(), nullptr);
    EXPECT_EQ(SplitPickerKeyButtons(), nullptr);
    EXPECT_EQ(mouseFamily(MouseFamilyIndex::Harvex), nullptr);
    EXPECT_TRUE(theDeviceMacros.empty());
}

// A folder where the settings file should be: the program runs on its defaults and says so in
// a message box, which waits until the first window has been painted, so that the start does
// not wait for it.
TEST_F(ProgramObjectsLifetime, ASettingsFileThatCannotBeUsedIsToldOnceTheFirstWindowIsShown) {
    // A folder at the settings file's path makes the file unusable.
    const QString path = m_folder.filePath(QStringLiteral("TOLVARN/TolvarnControlCenter.conf"));
    ASSERT_TRUE(QDir().mkpath(path));
    platform::tellNextSettingsFailure();
    // Real Qt prompts make the report a modal QMessageBox, which the timer can find as the active
    // modal widget.
    platform::setPrompts(std::make_shared<platform::QtPrompts>());
    QStringList shown;
    bool painted = false;
    QWidget window;
    window.resize(320, 200);
    // Looks for the box, keeps a picture of it for a person to look at, and answers it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        if (shown.isEmpty()) {
            const QString pictures = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
            QDir().mkpath(pictures);
            box->grab().save(pictures + QStringLiteral("/settings_file_unusable.png"));
            // painted records whether the window was visible when the box first appeared.
            painted = window.isVisible();
        }
        shown.append(box->text());
        box->done(QMessageBox::Ok);
    });
    // Polls every 5 ms, answering each box it finds with Ok.
    watch.start(5);
    {
        ProgramObjects objects;
        QCoreApplication::processEvents();
        // Once pending events have run with no window shown, no box may have appeared yet.
        EXPECT_TRUE(shown.isEmpty()) << "told before a window was on screen";
        window.show();
        // Waits up to ten seconds for the box once the window is shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
        EXPECT_TRUE(painted);
        // Another read of the same file in this run says nothing more.
        CAppIni again;
        again.Exchange(false);
        QTest::qWait(0);
    }
    QCoreApplication::processEvents();
    platform::setPrompts(nullptr);
    // Only one message may appear in the whole run, even after the second read. It must name the
    // path and the reason, and the folder itself must be left in place.
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.front().contains(QDir::toNativeSeparators(path))) << shown.front().toStdString();
    EXPECT_TRUE(shown.front().contains(QStringLiteral("it is a folder"))) << shown.front().toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir());
}

} // namespace
