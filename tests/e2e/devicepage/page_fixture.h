#pragma once

// A page on the base against the simulator and a loopback update server, with the hub as a
// window that records what it is sent.

#include "device/device_watcher.h"
#include "devicepage/ui/device_page.h"
#include "e2e/firmware/firmware_fixture.h"
#include "e2e/firmware/update_server.h"
#include "support/scripted_prompts.h"

#include <memory>
#include <vector>

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace pagetest {

// Long enough for a sanitizer build on a machine busy with other tests.
inline constexpr int kPatienceMs = 20000;
inline constexpr char kInfoPath[] = "/FW_SW_Download/Tolvarn/Zephyk/ZephykUpdateInfo.txt";

class RecordingHub : public platform::CommandDialog {
public:
    bool OnCommand(UINT id) override {
        received.push_back(id);
        return true;
    }
    int count(UINT id) const { return static_cast<int>(std::count(received.begin(), received.end(), id)); }
    std::vector<UINT> received;
};

// Whose page a TestPage is: the Zephyk keyboard's unless told otherwise.
struct PageDevice {
    DeviceId applicationId = makeDeviceId(HID_VID, PID_ZEPHYK);
    int updateKind = UPDKIND_ZEPHYK;
    std::vector<OwnInterface> interfaces = kKeyboardInterfaces;
};

// A device's page, with nothing of its own but an update button; with readOnArrival, it
// reads its device's version whenever the device arrives, as the model pages read at once.
class TestPage : public DevicePage {
public:
    static constexpr UINT IDC_TEST_FWUPDATE = 1219;

    explicit TestPage(QWidget* hub, PageDevice device = {})
        : DevicePage(device.applicationId, device.updateKind, hub),
          m_interfaces(std::move(device.interfaces)) {
        SetFirmwareUpdateCommand(IDC_TEST_FWUPDATE);
    }
    ~TestPage() override { StopWorkers(); }

    std::vector<LinkChange> changes;
    std::vector<int> dialogResults;
    QPushButton* updateButton = nullptr;
    bool readOnArrival = false;
    // The arrival reads that ended: whether the device answered each.
    std::vector<bool> arrivalReads;

    std::vector<LinkState> states() const {
        std::vector<LinkState> seen;
        for (const LinkChange& change : changes)
            seen.push_back(change.now);
        return seen;
    }

protected:
    bool OnInitDialog() override {
        DevicePage::OnInitDialog();
        updateButton = new QPushButton(QStringLiteral("FW update"), this);
        updateButton->hide();
        BindButton(updateButton, IDC_TEST_FWUPDATE);
        SetFirmwareUpdateButton(updateButton);
        return true;
    }
    std::vector<OwnInterface> OwnInterfaces() const override { return m_interfaces; }
    QString FirmwareInfoPath() const override { return QString::fromLatin1(kInfoPath); }
    void OnLinkChanged(const LinkChange& change) override {
        changes.push_back(change);
        if (!readOnArrival || change.now != LinkState::Application)
            return;
        RunDeviceJob(
            kFirstPageWorker,
            [target = ApplicationId()](CDeviceUpdate& device, platform::Worker&) {
                device.SetTarget(target);
                return device.ReadFirmwareVersion().ok();
            },
            [this](bool answered) { arrivalReads.push_back(answered); });
    }
    void OnFirmwareUpdateEnded(int result) override { dialogResults.push_back(result); }

private:
    std::vector<OwnInterface> m_interfaces;
};

class PageTest : public ::testing::Test {
protected:
    PageTest() : m_updateBase("TOLVARN_UPDATE_BASE", server.base().toUtf8()) {
        // The watcher starts from this bus, not from an earlier test's.
        DeviceWatcher::Instance().Poll();
    }

    TestPage& openPage(PageDevice device = {}, bool readOnArrival = false) {
        m_page = std::make_unique<TestPage>(&hub, std::move(device));
        m_page->readOnArrival = readOnArrival;
        m_page->Create(848, &hub);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_page->changes.empty(); }, kPatienceMs));
        return *m_page;
    }
    TestPage& page() { return *m_page; }
    void closePage() {
        m_page->DestroyWindow();
        m_page.reset();
    }

    void serveInfo(const QByteArray& contents) { server.serve(kInfoPath, contents); }
    // Runs a check to its end: the hub is told once the file was read.
    bool checkFirmwareInfo() {
        const int before = hub.count(ID_TRAY_SWINFO);
        if (!page().StartFirmwareInfoCheck())
            return false;
        return QTest::qWaitFor([&] { return hub.count(ID_TRAY_SWINFO) > before; }, kPatienceMs);
    }

    firmwaretest::Bench bench;
    firmwaretest::UpdateServer server;
    testsupport::ScopedScriptedPrompts prompts;
    RecordingHub hub;

private:
    firmwaretest::ScopedEnvironment m_updateBase;
    std::unique_ptr<TestPage> m_page;
};

} // namespace pagetest
