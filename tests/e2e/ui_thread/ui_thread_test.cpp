// The windows against devices whose every reply takes 50 ms: whatever device work a page,
// the hub or the tray menu does, the user-interface thread is never held up for more than
// 100 ms at a time.

#include "app/hub_services.h"
#include "controls/ui/menu_xp.h"
#include "device/device_watcher.h"
#include "e2e/firmware/firmware_fixture.h"
#include "e2e/firmware/update_server.h"
#include "e2e/hub/hub_fixture.h"
#include "keyboards/ui/ambrel_full.h"
#include "keyboards/ui/dorlanite_dlg.h"
#include "keyboards/ui/zephyk_dlg.h"
#include "keypads/ui/keypad_page.h"
#include "mouse/ui/mouse_model_dlg.h"
#include "platform/desktop_mouse_settings.h"
#include "platform/virtual_hid_bus.h"
#include "support/recording_mouse_settings.h"
#include "support/ui_stall_watch.h"

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

using devsim::Product;
using namespace std::chrono_literals;

constexpr auto kReplyDelay = 50ms;
constexpr auto kStallLimit = 100ms;
// The program's pauses and time-outs at a tenth: a transfer still waits 200 ms for a reply
// that takes 50.
constexpr double kTimeScale = 0.1;
// Device work has ended when nothing has been sent to a device for this long.
constexpr int kQuietMs = 300;
constexpr int kPatienceMs = 30000;

class UiThreadTest : public hubtest::HubTest {
protected:
    UiThreadTest() : m_updateBase("TOLVARN_UPDATE_BASE", server.base().toUtf8()) {
        platform::Clock::setScaleForTesting(kTimeScale);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        platform::setDesktopMouseSettings(
            std::make_shared<RecordingMouseSettings>(platform::DesktopMouseValues{500, 3, 10}));
        prompts->allowMessages();
        platform::setHidBackendForTesting(
            m_watch.watchDevices(std::make_shared<platform::VirtualHidBus>(bus.folder())));
        // A mouse window asks for the current DPI stage on its own clock, whatever the test does.
        m_watch.ignoreReports([](const platform::HidReport& report) {
            return report[1] == HIDCMD_GET_REG && report[2] == MOUSEREG_DPI_STAGE;
        });
        DeviceWatcher::Instance().Poll();
    }
    ~UiThreadTest() override { platform::setDesktopMouseSettings(nullptr); }

    // A device whose every reply comes 50 ms after the request.
    devsim::Device& plugSlow(Product product) {
        devsim::Device& device = bus.simulator().addDevice(product);
        devsim::Faults faults;
        faults.replyDelay = kReplyDelay;
        device.setFaults(faults);
        DeviceWatcher::Instance().Poll();
        return device;
    }

    // Runs action as the named step, then lets the device work it set off come to its end.
    void step(const std::string& phase, const std::function<void()>& action) {
        m_watch.setPhase(phase);
        action();
        waitForQuietDevices();
        m_watch.setPhase(phase + ", after");
    }

    void waitForQuietDevices() {
        QElapsedTimer total;
        total.start();
        QElapsedTimer quiet;
        quiet.start();
        std::size_t seen = m_watch.reportsWritten();
        while (total.elapsed() < kPatienceMs) {
            QTest::qWait(20);
            const std::size_t now = m_watch.reportsWritten();
            if (now != seen) {
                seen = now;
                quiet.restart();
            } else if (quiet.elapsed() >= kQuietMs) {
                return;
            }
        }
        ADD_FAILURE() << "the devices were still busy after " << kPatienceMs << " ms";
    }

    template <class Page>
    Page* openFromHub(UINT tile, int pageIndex) {
        step("open the page from the hub", [&] {
            startHub();
            post(tile);
        });
        return pageSlotAs<Page>(pageIndex);
    }

    void command(const char* name, QObject* page, UINT id) {
        step(name, [&] { platform::SendCommand(page, id); });
    }

    // Stalls without device work (building and painting windows in a sanitizer build) are
    // shown, not counted.
    void expectNoDeviceWorkOnUiThread() {
        EXPECT_FALSE(m_watch.deviceWorkOnUiThread()) << m_watch.report();
        if (!m_watch.deviceWorkOnUiThread() && !m_watch.stalls().empty())
            std::cout << m_watch.report();
    }
    std::size_t reportsWritten() const { return m_watch.reportsWritten(); }

    QString filePath(const QString& name) const { return QDir(m_config.path()).filePath(name); }

    // SAVE to a file of that name, then OPEN it again.
    void saveAndOpen(QObject* page, UINT saveId, UINT openId, const QString& fileName) {
        const QString path = filePath(fileName);
        prompts->expectFileDialog(path);
        command("SAVE", page, saveId);
        prompts->expectFileDialog(path);
        command("OPEN", page, openId);
    }

    firmwaretest::UpdateServer server;

private:
    QTemporaryDir m_config;
    firmwaretest::ScopedEnvironment m_updateBase;
    testsupport::UiStallWatch m_watch{kStallLimit};
};

// A page opened from its tile; the full keyboards name their command ids too.
struct PageCase {
    const char* name;
    Product product;
    UINT tile;
    int pageIndex;
    const FullPageSettings* settings = nullptr;
};

std::ostream& operator<<(std::ostream& out, const PageCase& row) {
    return out << row.name;
}

class FullKeyboards : public UiThreadTest, public testing::WithParamInterface<PageCase> {};

TEST_P(FullKeyboards, OpenLoadResetSaveOpenAndApply) {
    const PageCase& keyboard = GetParam();
    plugSlow(keyboard.product);
    auto* page = openFromHub<FullKeyboardPage>(keyboard.tile, keyboard.pageIndex);
    ASSERT_NE(page, nullptr);
    // A loaded machine may hold the page's first read past the quiet spell that ends the step.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->IsLoaded(); }, kPatienceMs));
    waitForQuietDevices();
    const FullPageSettings& ids = *keyboard.settings;
    command("LOAD", page, ids.idLoad);
    command("RESET", page, ids.idReset);
    saveAndOpen(page, ids.idSave, ids.idOpen, QStringLiteral("map.QXK"));
    command("APPLY", page, ids.idApply);
    EXPECT_GT(reportsWritten(), 0U);
    expectNoDeviceWorkOnUiThread();
}

INSTANTIATE_TEST_SUITE_P(Pages, FullKeyboards,
                         testing::Values(PageCase{"Zephyk", Product::Zephyk, IDC_HUB_ZEPHYK,
                                                  PAGE_INDEX_ZEPHYK, &CZephykDlg::kSettings},
                                         PageCase{"Marrowin", Product::Marrowin, IDC_HUB_MARROWIN,
                                                  PAGE_INDEX_AMBREL_FULL, &CAmbrelFull::kSettings}),
                         [](const auto& row) { return std::string(row.param.name); });

class Keypads : public UiThreadTest, public testing::WithParamInterface<PageCase> {};

TEST_P(Keypads, OpenLoadApplySaveOpenAndReset) {
    const PageCase& keypad = GetParam();
    plugSlow(keypad.product);
    auto* page = openFromHub<KeypadPage>(keypad.tile, keypad.pageIndex);
    ASSERT_NE(page, nullptr);
    command("LOAD", page, KeypadPage::IDC_LOAD);
    command("APPLY", page, KeypadPage::IDC_APPLY);
    saveAndOpen(page, KeypadPage::IDC_SAVE, KeypadPage::IDC_OPEN, QStringLiteral("keypad.QXN"));
    command("RESET", page, KeypadPage::IDC_RESET);
    EXPECT_GT(reportsWritten(), 0U);
    expectNoDeviceWorkOnUiThread();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Keypads,
    testing::Values(PageCase{"NumPad", Product::NumPad, IDC_HUB_NUMPAD, PAGE_INDEX_NUMPAD},
                    PageCase{"BleNumPad", Product::BleNumPad, IDC_HUB_BLE_NUMPAD, PAGE_INDEX_QUILLET}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(UiThreadTest, SplitKeyboardLayersApplySaveAndOpen) {
    plugSlow(Product::Split);
    auto* page = openFromHub<CDorlaniteDlg>(IDC_HUB_SPLITKEYBOARD, PAGE_INDEX_DORLANITE);
    ASSERT_NE(page, nullptr);
    EXPECT_GE(page->ReadsDone(), 1);
    command("LAYER 2", page, CDorlaniteDlg::IDC_LAYER2);
    command("LOAD", page, CDorlaniteDlg::IDC_LOAD);
    // A whole layer, 60 pieces of 50 ms each.
    command("APPLY", page, CDorlaniteDlg::IDC_APPLY);
    saveAndOpen(page, CDorlaniteDlg::IDC_SAVE, CDorlaniteDlg::IDC_OPEN, QStringLiteral("layer.QXD"));
    command("RESET", page, CDorlaniteDlg::IDC_RESET);
    EXPECT_GT(reportsWritten(), 0U);
    expectNoDeviceWorkOnUiThread();
}

class Mice : public UiThreadTest, public testing::WithParamInterface<PageCase> {};

TEST_P(Mice, OpenTabsApplyLoadAndSave) {
    const PageCase& mouse = GetParam();
    plugSlow(mouse.product);
    auto* dialog = openFromHub<MouseModelDlg>(mouse.tile, mouse.pageIndex);
    ASSERT_NE(dialog, nullptr);
    const MouseCommandIds& ids = dialog->Params().commands;
    // Every tab change reads the mouse again: two tabs stand for them all.
    command("Superspeed tab", dialog, ids.tabSuperspeed);
    command("Button tab", dialog, ids.tabButton);
    command("APPLY", dialog, ids.apply);
    command("LOAD", dialog, ids.load);
    command("SAVE", dialog, ids.save);
    EXPECT_GT(reportsWritten(), 0U);
    expectNoDeviceWorkOnUiThread();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Mice,
    testing::Values(PageCase{"Harvex", Product::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX},
                    PageCase{"HarvexPro", Product::HarvexPro, IDC_HUB_HARVEXPRO, PAGE_INDEX_HARVEXPRO},
                    PageCase{"Harvex3389", Product::Harvex3389, IDC_HUB_HARVEX3389, PAGE_INDEX_HARVEX3389},
                    PageCase{"Jostrel", Product::Jostrel, IDC_HUB_JOSTREL, PAGE_INDEX_JOSTREL}),
    [](const auto& row) { return std::string(row.param.name); });

// The hub with several devices: its start, the tiles, and the pages it opens and hides.
TEST_F(UiThreadTest, HubStartsAndOpensPagesOfSeveralDevices) {
    plugSlow(Product::Marrowin);
    plugSlow(Product::NumPad);
    plugSlow(Product::Harvex);
    step("start the hub", [&] { startHub(); });
    for (const UINT tile : {IDC_HUB_MARROWIN, IDC_HUB_NUMPAD, IDC_HUB_HARVEX, IDC_HUB_MARROWIN})
        step("open a page from its tile", [&] { post(tile); });
    step("hide all", [&] { post(IDC_HUB_TO_TRAY); });
    step("show", [&] { post(ID_TRAY_SHOW); });
    EXPECT_GT(reportsWritten(), 0U);
    expectNoDeviceWorkOnUiThread();
}

// A command line of LED switches: the hub sends them to the split keyboard and ends.
TEST_F(UiThreadTest, LedSwitchesOfTheCommandLine) {
    devsim::Device& split = plugSlow(Product::Split);
    split.setLeds({0, 0, 0, 0, 0, 0});
    step("LED switches", [&] { startHub(QStringLiteral("led2 on led5 controloff")); });
    EXPECT_TRUE(hub().IsEnded());
    const std::array<std::uint8_t, 6> expected{0, 1, 0, 0, 2, 0};
    EXPECT_EQ(split.leds(), expected);
    expectNoDeviceWorkOnUiThread();
}

// The tray's right click with a Marrowin keyboard that tells its battery level.
TEST_F(UiThreadTest, TrayMenuReadsTheBatteryWithoutHoldingUpTheWindows) {
    devsim::Device& marrowin = plugSlow(Product::Marrowin);
    marrowin.setBattery(64);
    plugSlow(Product::Harvex);
    plugSlow(Product::NumPad);
    step("start the hub", [&] { startHub(); });
    CHubServices services(hub());
    const QString batteryText = QStringLiteral("&Marrowin [ Battery : 64% ]");
    std::unique_ptr<CMenuXP> menu;
    step("build the tray menu", [&] { menu.reset(services.BuildTrayMenu()); });
    CMenuXP* popup = CHubServices::FilePopup(*menu);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->FindAction(ID_TRAY_MARROWIN), nullptr);
    // The level is filled in when the keyboard has answered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup->FindAction(ID_TRAY_MARROWIN)->text() == batteryText; },
                                kPatienceMs));
    step("build the tray menu again", [&] { menu.reset(services.BuildTrayMenu()); });
    EXPECT_EQ(CHubServices::FilePopup(*menu)->FindAction(ID_TRAY_MARROWIN)->text(), batteryText);
    expectNoDeviceWorkOnUiThread();
}

} // namespace
