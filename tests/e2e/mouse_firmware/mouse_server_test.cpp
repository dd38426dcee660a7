/*
 * End-to-end tests of the mouse window against a simulated update server and web server. The
 * MouseFromServer fixture serves an info file whose line for the model names a newer firmware.
 * Each test then drives the Update tab, reads what it shows, and checks the simulated mouse's
 * flash and version. Other tests cover the banner probe that decides whether the server counts as
 * reachable, the help URLs built from model, page and language, and Download being held back while
 * a file update runs. The last test saves screenshots of the page and its popup.
 */
#include "controls/ui/gdip_button.h"
#include "e2e/mouse_firmware/mouse_firmware_fixture.h"
#include "mouse/mouse_banner_help.h"
#include "platform/string_table.h"

#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace mousefwtest {
namespace {

// Each version byte holds one part of a dotted version: the tests expect "1.3.0" from the server
// to become 0x010300, and "1.2.3" to equal this old version.
constexpr DWORD kOldVersion = 0x010203;
constexpr DWORD kNewVersion = 0x010300;

// Copies the bytes into a QByteArray so the server can serve them as a response body; the size is
// cast to Qt's qsizetype.
QByteArray bytesOf(const std::vector<BYTE>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

class MouseFromServer : public MouseFirmwareTest, public ::testing::WithParamInterface<MouseRow> {
protected:
    // Builds the server path under the model's update folder, e.g.
    // "/FW_SW_Download/Tolvarn/<updateFolder>/mouse_fw.suf"; the info line names that same file.
    std::string folderPath(const char* file) const {
        const MouseModelParams& params = mouseModelParams(GetParam().model);
        return std::string("/FW_SW_Download/Tolvarn/") + params.updateFolder + "/" + file;
    }
    // Each info line holds tab-separated fields: kind, an id of "1C6C" plus the upper-case hex
    // product id, the version, and the file name, ending in CRLF. A product id of 0xab would give
    // "1C6CAB". An unrelated "Other" line is served first, so the page must pick the line with the
    // model's id and not simply the first line.
    void serveInfo(const char* version) {
        const MouseModelParams& params = mouseModelParams(GetParam().model);
        const QByteArray line = QByteArray("Mouse\t1C6C") +
                                QByteArray::number(params.productId, 16).toUpper() + "\t" + version +
                                "\tmouse_fw.suf\r\n";
        server.serve(folderPath(params.updateInfoFile),
                     QByteArray("Other\t1C6C0001\t9.9.9\tother.suf\r\n") + line);
    }
    // The window on its Update tab, once the server's newer firmware is offered there.
    bool openWithOffer() {
        serveInfo("1.3.0");
        open(GetParam());
        click(dialog().Params().commands.tabUpdate);
        return QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return page().HasNewerFirmware();
            },
            kPatienceMs);
    }
};

// The update server offers a newer firmware: Download shows, and the firmware dialog brings
// the mouse through its boot loader back with the new version.
TEST_P(MouseFromServer, TheOfferedFirmwareIsDownloadedAndFlashed) {
    const WORD pid = mouseModelParams(GetParam().model).productId;
    devsim::Device& mouse = plug(GetParam());
    mouse.setFirmwareVersion(kOldVersion);
    mouse.setVersionAfterFlash(kNewVersion);
    // A 3000-byte body from pattern seed 5; it is served as the file the info line names.
    const std::vector<BYTE> image = firmwaretest::pattern(3000, 5);
    server.serve(folderPath("mouse_fw.suf"), bytesOf(firmwaretest::sufFileFor(image, HID_VID, pid)));
    ASSERT_TRUE(openWithOffer());
    EXPECT_EQ(dialog().UpdateTarget().dwAvailableVersion, kNewVersion);
    QAbstractButton* download = page().Button(MouseUpdatePage::IDC_UPD_DOWNLOAD);
    // Asserted, since the click below means nothing on a hidden button.
    ASSERT_FALSE(download->isHidden());
    if (GetParam().model == MouseModel::Harvex && GetParam().layout == kVendorOnMi01) {
        const QString pictures = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(pictures));
        EXPECT_TRUE(dialog().grab().save(pictures + QStringLiteral("/mouse_update_offer.png")));
    }

    download->click();
    // The flash is compared only once both the download has finished and the firmware dialog has
    // closed, because the dialog carries out the write.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return !page().IsDownloadPending() && !dialog().IsFirmwareDialogOpen();
        },
        kPatienceMs));
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, static_cast<std::uint32_t>(image.size())), image);
    EXPECT_FALSE(dialog().UpdateTarget().bUpdatePending);
    EXPECT_TRUE(download->isHidden());
    EXPECT_TRUE(page().Button(MouseUpdatePage::IDC_UPD_OPEN)->isEnabled());
    // The version is read again after the mouse returns from its boot loader, so it may arrive
    // after the dialog has closed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return dialog().FirmwareVersion() == kNewVersion;
        },
        kPatienceMs));
}

// The mouse comes back from the update with another version than the server named: the
// dialog refuses the update, and once it is closed the window reads the version alone and
// shows what the mouse runs.
TEST_P(MouseFromServer, AnUpdateRefusedForTheVersionBackShowsTheVersionTheMouseRuns) {
    // Differs only in its last byte from the 0x010300 that the server's "1.3.0" names.
    constexpr DWORD kOtherVersion = 0x010301;
    const WORD pid = mouseModelParams(GetParam().model).productId;
    devsim::Device& mouse = plug(GetParam());
    mouse.setFirmwareVersion(kOldVersion);
    mouse.setVersionAfterFlash(kOtherVersion);
    server.serve(folderPath("mouse_fw.suf"),
                 bytesOf(firmwaretest::sufFileFor(firmwaretest::pattern(3000, 6), HID_VID, pid)));
    ASSERT_TRUE(openWithOffer());
    // Closed as a user would, once it failed.
    bool refused = false;
    // Every 5 ms, looks for a firmware dialog that has failed and shows Close. It records whether
    // the dialog's status history mentioned "runs version", then clicks Close.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        CUpdate* update = dialog().FirmwareDialog();
        if (update == nullptr || !update->Failed() || !update->CloseButton().isVisible())
            return;
        refused = update->StatusHistory().join(QLatin1Char('|')).contains(QStringLiteral("runs version"));
        update->CloseButton().click();
    });
    closer.start(5);
    // Taken before the download so the final check can show that no settings read followed.
    const int reads = dialog().ReadsDone();
    page().Button(MouseUpdatePage::IDC_UPD_DOWNLOAD)->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            // All three must hold together: the refusal was seen, the dialog is gone, and the
            // window has read the version the mouse really runs.
            return refused && !dialog().IsFirmwareDialogOpen() && dialog().FirmwareVersion() == kOtherVersion;
        },
        kPatienceMs))
        << std::hex << dialog().FirmwareVersion();
    EXPECT_TRUE(mouse.waitForMode(devsim::Mode::Application, std::chrono::seconds(10)));
    EXPECT_EQ(dialog().UpdateTarget().dwCurrentVersion, kOtherVersion);
    // The version alone: no read of the settings.
    EXPECT_EQ(dialog().ReadsDone(), reads);
}

// The firmware dialog closing with OK hides Download; only the Jostrel keeps the version
// pair until the next look at the server.
TEST_P(MouseFromServer, TheFirmwareDialogsOkHidesDownload) {
    devsim::Device& mouse = plug(GetParam());
    mouse.setFirmwareVersion(kOldVersion);
    serveInfo("1.3.0");
    open(GetParam());
    showUpdateTab();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            // The info worker must also have ended, so the state checked below is the one left by
            // the dialog's end.
            return page().HasNewerFirmware() && !dialog().IsWorkerRunning(DevicePage::kFirmwareInfoWorker);
        },
        kPatienceMs));
    // The handler is called directly with IDOK, as if the firmware dialog had closed with OK.
    page().OnFirmwareDialogEnded(IDOK);
    EXPECT_TRUE(page().Button(MouseUpdatePage::IDC_UPD_DOWNLOAD)->isHidden());
    EXPECT_TRUE(page().Button(MouseUpdatePage::IDC_UPD_OPEN)->isEnabled());
    // Only for the Jostrel does the newer-firmware state outlast the dialog's OK.
    EXPECT_EQ(page().HasNewerFirmware(), GetParam().model == MouseModel::Jostrel);
}

// An offer no newer than the mouse's firmware shows nothing.
TEST_P(MouseFromServer, AnEqualVersionOffersNothing) {
    devsim::Device& mouse = plug(GetParam());
    mouse.setFirmwareVersion(kOldVersion);
    // "1.2.3" equals kOldVersion 0x010203, so nothing is newer and dwAvailableVersion stays 0.
    serveInfo("1.2.3");
    open(GetParam());
    // Counted after open, so the wait below needs a request made once the tab is shown.
    const int before = server.requests();
    showUpdateTab();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return server.requests() > before && !dialog().IsWorkerRunning(DevicePage::kFirmwareInfoWorker);
        },
        kPatienceMs));
    hubtest::settle();
    EXPECT_FALSE(page().HasNewerFirmware());
    EXPECT_EQ(dialog().UpdateTarget().dwAvailableVersion, 0u);
    EXPECT_TRUE(page().Button(MouseUpdatePage::IDC_UPD_DOWNLOAD)->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Models, MouseFromServer,
                         ::testing::Values(kHarvex, kHarvex3389, kJostrel, vendorOnMi02(kHarvex),
                                           vendorOnMi02(kHarvexPro), vendorOnMi02(kHarvex3389),
                                           vendorOnMi02(kJostrel)));

// The banner probe asks the web server once, on a worker; its answer selects the version
// line of the Update page.
TEST_F(MouseFirmwareTest, TheBannerProbeFindsTheServer) {
    // Serving this page makes the probe succeed; the next test serves nothing and expects the
    // server to count as unreachable.
    server.serve("/vantor/ct/mu/brelko-bn-728x75.htm", QByteArray("<html></html>"));
    plug(kHarvex.product);
    open(kHarvex);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return dialog().IsBannerProbed();
        },
        kPatienceMs));
    EXPECT_TRUE(dialog().IsServerReachable());
}

TEST_F(MouseFirmwareTest, WithoutTheBannerTheServerCountsAsUnreachable) {
    plug(kHarvex.product);
    open(kHarvex);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return dialog().IsBannerProbed();
        },
        kPatienceMs));
    EXPECT_FALSE(dialog().IsServerReachable());
}

// Help opens the shown tab's page in the model's help folder.
TEST_F(MouseFirmwareTest, HelpOpensTheShownTabsPage) {
    plug(kHarvexPro.product);
    open(kHarvexPro);
    showUpdateTab();
    // Opening help is expected to show up as a message holding the URL: the server base, the "en"
    // folder, the model's folder and the Update page.
    prompts->expectMessage(QStringLiteral("url: ") + server.base() +
                           QStringLiteral("/vantor/mw/en/CHarvexPro/Update.htm"));
    platform::PostCommand(&dialog(), dialog().Params().commands.help);
    hubtest::settle();
    EXPECT_TRUE(prompts->scriptDone());
}

// The language id picks the folder: 0x0412 gives kr, 0x0804 gives cn, and 0x0407 gives en. The
// page number picks the page name.
TEST(MouseHelpUrl, TakesTheLanguageFolderAndThePageName) {
    const MouseModelParams& params = mouseModelParams(MouseModel::Harvex3389);
    EXPECT_TRUE(mouseHelpUrl(params, MOUSE_PAGE_BUTTON, 0x0412)
                    .endsWith(QStringLiteral("/mw/kr/CHarvex3389/Button.htm")));
    EXPECT_TRUE(mouseHelpUrl(params, MOUSE_PAGE_STATUS, 0x0407)
                    .endsWith(QStringLiteral("/mw/en/CHarvex3389/Status.htm")));
    EXPECT_TRUE(mouseHelpUrl(params, MOUSE_PAGE_COLOR, 0x0804)
                    .endsWith(QStringLiteral("/mw/cn/CHarvex3389/Color.htm")));
    // Page number 9 gives the Status page.
    EXPECT_TRUE(mouseHelpUrl(params, 9, 0x0409).endsWith(QStringLiteral("/mw/en/CHarvex3389/Status.htm")));
    EXPECT_TRUE(mouseHelpUrl(mouseModelParams(MouseModel::Jostrel), MOUSE_PAGE_UPDATE, 0x0409)
                    .endsWith(QStringLiteral("/mw/en/CJostrel/Update.htm")));
}

// While a file update runs Download waits, and a click on it hands nothing over; the end of
// the update offers it again.
TEST_P(MouseFromServer, DownloadWaitsWhileAFileUpdateRuns) {
    const WORD pid = mouseModelParams(GetParam().model).productId;
    devsim::Device& mouse = plug(GetParam());
    mouse.setFirmwareVersion(kOldVersion);
    ASSERT_TRUE(openWithOffer());
    CGdipButton* download = page().Button(MouseUpdatePage::IDC_UPD_DOWNLOAD);
    ASSERT_TRUE(download->isVisible());
    ASSERT_TRUE(download->isEnabled());

    // The mouse takes long over its restart: the update waits for it.
    mouse.setResetDelay(std::chrono::minutes(10));
    const int before = page().UpdatesEnded();
    prompts->expectFileDialog(writeSuf(QStringLiteral("m.suf"), sufFor(firmwaretest::pattern(2000, 2), pid)));
    page().Button(MouseUpdatePage::IDC_UPD_OPEN)->click();
    // Accepting the file at OPEN starts the update at once, with the mouse in application mode.
    ASSERT_TRUE(page().IsUpdateInProgress());
    EXPECT_TRUE(download->isVisible());
    EXPECT_FALSE(download->isEnabled());
    EXPECT_TRUE(download->Look().checkedLook);
    // A click on the disabled button must neither mark a download pending nor open the firmware
    // dialog.
    download->click();
    hubtest::settle();
    EXPECT_FALSE(page().IsDownloadPending());
    EXPECT_FALSE(dialog().IsFirmwareDialogOpen());

    ASSERT_TRUE(waitEnded(before));
    EXPECT_FALSE(page().LastUpdateSucceeded());
    // Once the update has ended, Download is enabled again and loses its checked look.
    EXPECT_TRUE(download->isEnabled());
    EXPECT_FALSE(download->Look().checkedLook);
}

// Pictures of the Update page while it writes and of the popup at the end.
TEST_F(MouseFirmwareTest, SavesPicturesOfTheUpdatePageAndThePopup) {
    devsim::Device& mouse = plug(kHarvex3389.product);
    mouse.setFirmwareVersion(kOldVersion);
    open(kHarvex3389);
    showUpdateTab();
    const QString folderName = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folderName));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(dialog().grab().save(folderName + QStringLiteral("/mouse_update_open.png")));
    const WORD pid = mouseModelParams(kHarvex3389.model).productId;
    // Built with sufFileFor directly for the 3389's product id; the 2000-byte body is written
    // before the screenshots are taken.
    ASSERT_TRUE(openAndWait(writeSuf(
        QStringLiteral("pic.suf"), firmwaretest::sufFileFor(firmwaretest::pattern(2000, 1), HID_VID, pid))));
    const QPixmap window = dialog().grab();
    // The window is expected at a fixed 800 by 700, and the popup at the size CUpateInfo declares.
    EXPECT_EQ(window.size(), QSize(800, 700));
    EXPECT_TRUE(window.save(folderName + QStringLiteral("/mouse_update.png")));
    const QPixmap message = popup().grab();
    EXPECT_EQ(message.size(), QSize(CUpateInfo::kWidth, CUpateInfo::kHeight));
    EXPECT_TRUE(message.save(folderName + QStringLiteral("/mouse_update_popup.png")));
}

} // namespace
} // namespace mousefwtest
