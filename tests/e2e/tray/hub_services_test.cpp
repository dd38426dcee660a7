#include "app/download_updater.h"
#include "app/hub_services.h"
#include "app/program_update.h"
#include "app/program_update_check.h"
#include "app/split_keyboard_ware.h"
#include "controls/ui/menu_xp.h"
#include "e2e/firmware/update_server.h"
#include "keyentry/ui/key_picker.h"
#include "platform/autostart.h"
#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/raw_input_targets.h"
#include "platform/ui/open_file_dialog.h"
#include "platform/ui/page_slots.h"
#include "support/scripted_prompts.h"
#include "support/simulated_bus.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using devsim::Product;

void settle() {
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The hub with its services against simulated devices, a loopback update server and
// scripted prompts.
class HubServicesTest : public ::testing::Test {
protected:
    HubServicesTest() {
        EXPECT_TRUE(m_config.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        qputenv("TOLVARN_UPDATE_BASE", m_server.base().toUtf8());
        platform::Clock::setScaleForTesting(0.05);
    }
    ~HubServicesTest() override {
        m_services.reset();
        m_hub.reset();
        settle();
        platform::removeAutostartEntry();
        platform::Clock::setScaleForTesting(1.0);
        qunsetenv("TOLVARN_UPDATE_BASE");
    }

    CSplitKeyboardWare& startHub(const QString& commandLine = {}) {
        m_hub = std::make_unique<CSplitKeyboardWare>(commandLine);
        m_services = std::make_unique<CHubServices>(*m_hub);
        QObject::connect(&m_services->UpdateCheck(), &CProgramUpdateCheck::finished,
                         [this] { ++m_checksAnswered; });
        m_hub->Create();
        if (!m_hub->IsEnded())
            m_hub->show();
        settle();
        return *m_hub;
    }

    void post(UINT id) {
        platform::PostCommand(m_hub.get(), id);
        settle();
    }

    // Builds the tray menu as a right click does and chooses the item with this id.
    bool choose(UINT id) {
        const std::unique_ptr<CMenuXP> menu(m_services->BuildTrayMenu());
        CMenuXP* popup = CHubServices::FilePopup(*menu);
        if (popup == nullptr || popup->FindAction(id) == nullptr)
            return false;
        post(id);
        return true;
    }

    std::vector<std::string> menuTexts() {
        const std::unique_ptr<CMenuXP> menu(m_services->BuildTrayMenu());
        std::vector<std::string> texts;
        const CMenuXP* popup = CHubServices::FilePopup(*menu);
        for (int i = 0; popup != nullptr && i < popup->ItemCount(); ++i)
            texts.push_back(popup->ItemAt(i)->m_strText.toStdString());
        return texts;
    }

    // Waits for the answer of the check the test started last. The worker counts as ended
    // before its answer reaches this thread, and a check asked for while the hub comes on
    // screen starts only after its first paint: neither tells that the answer is in.
    bool waitForCheck() {
        const int awaited = ++m_checksAwaited;
        return QTest::qWaitFor([this, awaited] { return m_checksAnswered >= awaited; }, 30000);
    }

    QTemporaryDir m_config;
    firmwaretest::UpdateServer m_server;
    testsupport::ScopedScriptedPrompts m_prompts;
    testsupport::SimulatedBus m_bus;
    std::unique_ptr<CSplitKeyboardWare> m_hub;
    std::unique_ptr<CHubServices> m_services;
    int m_checksAnswered = 0;
    int m_checksAwaited = 0;
};

TEST_F(HubServicesTest, MenuIsAFilePopupAndItsCountDrivesTheNextShow) {
    m_bus.simulator().addDevice(Product::Zephyk);
    m_bus.simulator().addDevice(Product::NumPad);
    startHub(QStringLiteral("/hide"));
    EXPECT_EQ(m_hub->DeviceCount(), 2);

    const std::unique_ptr<CMenuXP> menu(m_services->BuildTrayMenu());
    ASSERT_EQ(menu->ItemCount(), 1);
    EXPECT_EQ(menu->ItemAt(0)->m_strText, QStringLiteral("&FILE"));
    EXPECT_EQ(m_hub->DeviceCount(), 1); // the Zephyk keyboard does not count

    // With the count at 1, a show opens a page at once instead of the tiles.
    post(ID_TRAY_SHOW);
    ASSERT_NE(pageSlot(PAGE_INDEX_ZEPHYK), nullptr);
    EXPECT_TRUE(pageSlot(PAGE_INDEX_ZEPHYK)->isVisible());
}

TEST_F(HubServicesTest, ZephykItemOpensTheZephykPage) {
    m_bus.simulator().addDevice(Product::Zephyk);
    m_bus.simulator().addDevice(Product::Harvex);
    startHub(QStringLiteral("/hide"));
    ASSERT_TRUE(choose(ID_TRAY_ZEPHYK));
    ASSERT_NE(pageSlot(PAGE_INDEX_ZEPHYK), nullptr);
    EXPECT_TRUE(pageSlot(PAGE_INDEX_ZEPHYK)->isVisible());
    EXPECT_EQ(m_hub->LastPage(), PAGE_INDEX_ZEPHYK);
}

// The split keyboard's tile is hidden, the wireless keypad has no tray command of its own and
// the Zephyk does not count: alone on the bus, each is still listed, and its item opens its page.
TEST_F(HubServicesTest, SplitKeyboardAndWirelessKeypadItemsOpenTheirPages) {
    struct Case {
        Product product;
        UINT command;
        const char* text;
        int page;
    };
    const Case cases[] = {
        {Product::Split, ID_TRAY_SPLITKEYBOARD, "&Split Keyboard", PAGE_INDEX_DORLANITE},
        {Product::BleNumPad, IDC_HUB_BLE_NUMPAD, "&BLE NumPad", PAGE_INDEX_QUILLET},
        {Product::Zephyk, ID_TRAY_ZEPHYK, "&Zephyk", PAGE_INDEX_ZEPHYK},
    };
    // The pages read their devices: exchanges keep their real time-outs.
    platform::Clock::setScaleForTesting(1.0);
    for (const Case& c : cases) {
        devsim::Device& device = m_bus.simulator().addDevice(c.product);
        startHub(QStringLiteral("/hide"));
        EXPECT_EQ(menuTexts(), (std::vector<std::string>{c.text, "&Autorun", "&Exit..."})) << c.text;
        ASSERT_EQ(pageSlot(c.page), nullptr) << c.text;
        ASSERT_TRUE(choose(c.command)) << c.text;
        ASSERT_NE(pageSlot(c.page), nullptr) << c.text;
        EXPECT_TRUE(pageSlot(c.page)->isVisible()) << c.text;
        m_services.reset();
        m_hub.reset();
        settle();
        device.unplug();
    }
}

// With no counted device a show checks for updates; a Zephyk there, which does not count,
// gets its page shown too.
TEST_F(HubServicesTest, OnlyUncountedDevicesMakeTheShowCheckForUpdates) {
    // The Zephyk page reads its keyboard: exchanges keep their real time-outs.
    platform::Clock::setScaleForTesting(1.0);
    m_bus.simulator().addDevice(Product::Zephyk);
    m_server.serve(kProgramInfoPath, "[TolvarnControlCenter]\r\nVersion=66058\r\n");
    startHub(QStringLiteral("/hide"));
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"&Zephyk", "&Autorun", "&Exit..."}));
    EXPECT_EQ(m_hub->DeviceCount(), 0);
    ASSERT_EQ(pageSlot(PAGE_INDEX_ZEPHYK), nullptr);

    post(ID_TRAY_SHOW);
    ASSERT_TRUE(waitForCheck());
    EXPECT_TRUE(m_services->UpdateState().m_bNewSwVersion);
    EXPECT_EQ(m_server.requests(), 1);
    EXPECT_EQ(menuTexts(),
              (std::vector<std::string>{"UPDATE SW(1.29)=>(1.2A)", "&Zephyk", "&Autorun", "&Exit..."}));
    ASSERT_NE(pageSlot(PAGE_INDEX_ZEPHYK), nullptr);
    EXPECT_TRUE(pageSlot(PAGE_INDEX_ZEPHYK)->isVisible());
}

// The Marrowin's battery level arrives after the menu is placed near the screen's right edge,
// as a tray icon there has it: the menu stays inside the screen.
TEST_F(HubServicesTest, TheFirstMenuWithAMarrowinLiesInsideTheScreen) {
    m_bus.simulator().addDevice(Product::Marrowin).setBattery(100);
    startHub(QStringLiteral("/hide"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCursor::setPos(screen.right() - 2, screen.bottom() - 2);
    bool looked = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<CMenuXP*>(QApplication::activePopupWidget());
        if (popup == nullptr)
            return;
        QAction* marrowin = popup->FindAction(ID_TRAY_MARROWIN);
        if (marrowin == nullptr || !marrowin->text().contains(QStringLiteral("Battery")))
            return;
        QCoreApplication::processEvents();
        looked = true;
        EXPECT_TRUE(screen.contains(popup->geometry()))
            << popup->geometry().x() << "," << popup->geometry().y() << " " << popup->width() << "x"
            << popup->height();
        EXPECT_GE(popup->actionGeometry(marrowin).width(),
                  popup->fontMetrics().horizontalAdvance(QStringLiteral("Marrowin [ Battery : 100% ]")));
        const QString shots = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        EXPECT_TRUE(popup->grab().save(QDir(shots).filePath(QStringLiteral("tray_menu_first.png"))));
        popup->close();
    });
    look.start(5);
    m_services->OnTrayMenu();
    EXPECT_TRUE(looked);
}

TEST_F(HubServicesTest, UpdateItemAppearsAfterACheckFoundANewerVersion) {
    m_server.serve(kProgramInfoPath, "[TolvarnControlCenter]\r\nVersion=66058\r\n");
    startHub(); // no device: the hub checks at once
    ASSERT_TRUE(waitForCheck());
    settle();
    EXPECT_TRUE(m_services->UpdateState().m_bNewSwVersion);
    EXPECT_EQ(m_services->UpdateState().m_nNewSwVersion, 66058u);
    EXPECT_EQ(menuTexts().at(0), "UPDATE SW(1.29)=>(1.2A)");

    // A later check that finds the same or an older version changes nothing.
    m_server.serve(kProgramInfoPath, "x\nVersion=66057\n");
    post(ID_TRAY_SWINFO);
    ASSERT_TRUE(waitForCheck());
    settle();
    EXPECT_EQ(menuTexts().at(0), "UPDATE SW(1.29)=>(1.2A)");
}

TEST_F(HubServicesTest, UpdateItemDownloadsTheUpdaterAndSaysWhereItIs) {
    m_server.serve(kProgramInfoPath, "x\nVersion=66058\n");
    m_server.serve(kUpdaterPath, "MZ updater");
    startHub();
    ASSERT_TRUE(waitForCheck());
    settle();
    m_prompts->expectMessage(QStringLiteral("is not run here"));
    ASSERT_TRUE(choose(ID_TRAY_SWUPDATE));
    ASSERT_EQ(m_prompts->texts().size(), 1);
    const QString text = m_prompts->texts().at(0);
    const QString path = m_hub->DataFolder() + QStringLiteral("/TolvarnControlCenterUpdate.exe");
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("MZ updater"));
}

// The updater dialog is modal to the hub alone: while it runs the hub takes no key or click,
// and a device page goes on taking its own; afterwards the hub takes them again.
TEST_F(HubServicesTest, UpdaterDialogTurnsOffTheHubAndLeavesThePagesUsable) {
    m_bus.simulator().addDevice(Product::Zephyk);
    m_server.serve(kProgramInfoPath, "x\nVersion=66058\n");
    m_server.serve(kUpdaterPath, "MZ updater");
    m_server.stallAfter(kUpdaterPath, 4);
    startHub(); // the Zephyk's page opens; no check yet
    ASSERT_TRUE(choose(ID_TRAY_ZEPHYK));
    QWidget* page = pageSlot(PAGE_INDEX_ZEPHYK);
    ASSERT_NE(page, nullptr);
    m_hub->show();
    post(ID_TRAY_SWINFO);
    ASSERT_TRUE(waitForCheck());
    settle();

    struct InputCounter : QObject {
        int keys = 0;
        int clicks = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            keys += event->type() == QEvent::KeyPress;
            clicks += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    };
    InputCounter hubInput;
    InputCounter pageInput;
    m_hub->installEventFilter(&hubInput);
    page->installEventFilter(&pageInput);
    const auto poke = [&] {
        QTest::keyClick(m_hub.get(), Qt::Key_F13);
        QTest::mouseClick(m_hub.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::keyClick(page, Qt::Key_F13);
        QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    };
    bool ran = false;
    m_services->runUpdater = [&](CDownloadUpdater& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            ran = true;
            poke();
            EXPECT_EQ(hubInput.keys, 0);
            EXPECT_EQ(hubInput.clicks, 0);
            EXPECT_EQ(pageInput.keys, 1);
            EXPECT_EQ(pageInput.clicks, 1);
            dialog.EndDialog(static_cast<int>(IDCANCEL));
        });
        return dialog.DoModal();
    };
    ASSERT_TRUE(choose(ID_TRAY_SWUPDATE));
    EXPECT_TRUE(ran);
    poke();
    EXPECT_EQ(hubInput.keys, 1);
    EXPECT_EQ(hubInput.clicks, 1);
    EXPECT_EQ(pageInput.keys, 2);
    m_hub->removeEventFilter(&hubInput);
    page->removeEventFilter(&pageInput);
}

TEST_F(HubServicesTest, AutorunItemSwitchesTheAutostartEntry) {
    startHub(QStringLiteral("/hide"));
    EXPECT_FALSE(m_services->Autorun());
    {
        const std::unique_ptr<CMenuXP> menu(m_services->BuildTrayMenu());
        EXPECT_FALSE(CHubServices::FilePopup(*menu)->FindAction(ID_TRAY_AUTORUN)->isChecked());
    }
    ASSERT_TRUE(choose(ID_TRAY_AUTORUN));
    EXPECT_EQ(platform::autostartEntryPath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Dorlanite.desktop"));
    EXPECT_EQ(platform::readAutostartEntry(),
              QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" /hide"));
    {
        const std::unique_ptr<CMenuXP> menu(m_services->BuildTrayMenu());
        EXPECT_TRUE(CHubServices::FilePopup(*menu)->FindAction(ID_TRAY_AUTORUN)->isChecked());
    }
    ASSERT_TRUE(choose(ID_TRAY_AUTORUN));
    EXPECT_FALSE(QFile::exists(platform::autostartEntryPath()));
}

// The check mark says whether the desktop would start this program at the next login: an
// entry the desktop switched off, or one that starts another program, leaves it clear, and
// choosing the item then writes an entry that starts this program.
TEST_F(HubServicesTest, AutorunIsCheckedOnlyWhenTheEntryWouldStartThisProgram) {
    startHub(QStringLiteral("/hide"));
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir links;
    ASSERT_TRUE(links.isValid());
    const QString link = links.filePath(QStringLiteral("tolvarn"));
    ASSERT_TRUE(QFile::link(program, link));
    struct Case {
        const char* name;
        QString programPath;
        QByteArray line;        // a line of the entry as written
        QByteArray replacement; // what the desktop or the user made of it
        bool checked;
    };
    const QByteArray enabled = "X-GNOME-Autostart-enabled=true\n";
    const Case cases[] = {
        {"the program's own entry", program, {}, {}, true},
        {"through a link to the program", link, {}, {}, true},
        {"switched off by the desktop", program, enabled, "X-GNOME-Autostart-enabled=false\n", false},
        {"switched off, upper case", program, enabled, "X-GNOME-Autostart-enabled=FALSE\n", false},
        {"hidden", program, enabled, enabled + "Hidden=true\n", false},
        {"another program", QStringLiteral("/usr/bin/true"), {}, {}, false},
        {"a program named like it elsewhere", links.filePath(QFileInfo(program).fileName()), {}, {}, false},
    };
    const auto autorunChecked = [this] {
        const std::unique_ptr<CMenuXP> menu(m_services->BuildTrayMenu());
        return CHubServices::FilePopup(*menu)->FindAction(ID_TRAY_AUTORUN)->isChecked();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::writeAutostartEntry(c.programPath));
        if (!c.line.isEmpty()) {
            QFile entry(platform::autostartEntryPath());
            ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
            QByteArray text = entry.readAll();
            entry.close();
            ASSERT_TRUE(text.contains(c.line));
            text.replace(c.line, c.replacement);
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
            entry.write(text);
            entry.close();
        }
        EXPECT_EQ(autorunChecked(), c.checked);
        EXPECT_EQ(m_services->Autorun(), c.checked);
        if (c.checked)
            continue;
        // Choosing the item switches autorun on for this program.
        ASSERT_TRUE(choose(ID_TRAY_AUTORUN));
        EXPECT_TRUE(autorunChecked());
        EXPECT_EQ(platform::autostartExecProgram(platform::readAutostartEntry()), program);
    }
}

TEST_F(HubServicesTest, WithoutANotificationAreaTheHubStaysReachable) {
    m_bus.simulator().addDevice(Product::NumPad);
    m_bus.simulator().addDevice(Product::Jostrel);
    CSplitKeyboardWare& hub = startHub(QStringLiteral("/hide"));
    ASSERT_FALSE(hub.TrayIcon().HasHost()); // the offscreen platform has none
    EXPECT_TRUE(hub.TrayIcon().IsAdded());
    EXPECT_TRUE(hub.isVisible());

    post(IDC_HUB_NUMPAD);
    ASSERT_NE(pageSlot(PAGE_INDEX_NUMPAD), nullptr);
    post(IDC_HUB_TO_TRAY);
    EXPECT_FALSE(pageSlot(PAGE_INDEX_NUMPAD)->isVisible());
    EXPECT_TRUE(hub.isVisible()); // minimised to the task bar, not hidden
    EXPECT_TRUE(hub.isMinimized());
    post(ID_TRAY_SHOW);
    EXPECT_TRUE(pageSlot(PAGE_INDEX_NUMPAD)->isVisible());
}

// Windows that take raw input, recording what reaches them.
struct Recorder {
    std::vector<std::string> log;
};

class KeyPage : public QWidget, public rawinput::KeyBytesTarget, public rawinput::MouseButtonTarget {
public:
    KeyPage(Recorder& recorder, std::string name) : m_recorder(recorder), m_name(std::move(name)) {}
    void OnRawKey(std::uint8_t virtualKey, std::uint8_t down, std::uint8_t) override {
        m_recorder.log.push_back(m_name + (down ? " down " : " up ") + std::to_string(virtualKey));
    }
    rawinput::MouseButtonFlags& RawMouseButtons() override { return buttons; }
    void UpdatePressedKeysText() override { m_recorder.log.push_back(m_name + " buttons"); }
    rawinput::MouseButtonFlags buttons;

private:
    Recorder& m_recorder;
    std::string m_name;
};

class NumPadPage : public QWidget, public rawinput::KeyRecordTarget {
public:
    explicit NumPadPage(Recorder& recorder) : m_recorder(recorder) {}
    void OnRawKeyboard(const RAWKEYBOARD& record) override {
        m_recorder.log.push_back("numpad " + std::to_string(record.VKey));
    }

private:
    Recorder& m_recorder;
};

TEST_F(HubServicesTest, RawKeyReachesTheOpenKeyPickerExactlyOnce) {
    startHub(QStringLiteral("/hide"));
    Recorder recorder;
    KeyPage zephyk(recorder, "zephyk");
    NumPadPage numPad(recorder);
    KeyPage marrowin(recorder, "marrowin");
    setPageSlot(PAGE_INDEX_ZEPHYK, &zephyk);
    setPageSlot(PAGE_INDEX_NUMPAD, &numPad);
    setPageSlot(PAGE_INDEX_AMBREL_FULL, &marrowin);

    QWindow* window = m_hub->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto press = [window](QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(window, &event);
    };

    press(QEvent::KeyPress);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"zephyk down 65", "numpad 65", "marrowin down 65"}));

    // While the key picker exists it takes the keys: A toggled twice would be A unselected.
    recorder.log.clear();
    {
        CKeyboard picker(m_hub.get());
        press(QEvent::KeyRelease);
        settle();
        EXPECT_EQ(SelectedKeys(picker.m_KeyBitmap), std::vector<std::size_t>{*KeyIndexOfUsage(0x04)});
    }
    EXPECT_TRUE(recorder.log.empty());

    // A mouse button reaches the Marrowin page's flags.
    recorder.log.clear();
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &click);
    EXPECT_TRUE(marrowin.buttons.left);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"marrowin buttons"}));

    setPageSlot(PAGE_INDEX_ZEPHYK, nullptr);
    setPageSlot(PAGE_INDEX_NUMPAD, nullptr);
    setPageSlot(PAGE_INDEX_AMBREL_FULL, nullptr);
}

// Enter typed to close a message box or the Open dialog answers the program: the pages do not
// see it, so their pressed-keys strips do not keep it after the box is gone.
TEST_F(HubServicesTest, KeysTypedIntoTheProgramsPromptsReachNoPage) {
    startHub(QStringLiteral("/hide"));
    Recorder recorder;
    KeyPage zephyk(recorder, "zephyk");
    NumPadPage numPad(recorder);
    setPageSlot(PAGE_INDEX_ZEPHYK, &zephyk);
    setPageSlot(PAGE_INDEX_NUMPAD, &numPad);

    QMessageBox box(QMessageBox::Warning, QStringLiteral("TolvarnControlCenter"), QStringLiteral("Saved."));
    platform::OpenFileDialog open(nullptr, QString(), QString(), QString());
    for (QWidget* prompt : std::initializer_list<QWidget*>{&box, &open}) {
        prompt->show();
        settle();
        ASSERT_NE(prompt->windowHandle(), nullptr);
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(prompt->windowHandle(), &event);
        }
        prompt->hide();
    }
    EXPECT_TRUE(recorder.log.empty()) << recorder.log.front();

    setPageSlot(PAGE_INDEX_ZEPHYK, nullptr);
    setPageSlot(PAGE_INDEX_NUMPAD, nullptr);
}

} // namespace
