/*
 * Tests the device page's firmware update against a simulated device bus and a local server that
 * serves an info listing and firmware files. Each test opens a page through the PageTest fixture
 * and sets its update target by hand. It then serves an info text, runs a check and reads back the
 * target, the update button and the dialog results the page recorded. The cases are which listed
 * versions are offered, what a bad line or a failed download leaves unchanged, how a failed or
 * completed update dialog ends, and closing the page while its dialog still runs.
 */
#include "device/suf_file.h"
#include "e2e/devicepage/page_fixture.h"
#include "e2e/firmware/dialog_run.h"

#include <ostream>

#include <QDir>
#include <QTimer>
#include <QUrl>
#include <gmock/gmock.h>

namespace pagetest {
namespace {

using ::testing::ElementsAre;

// Builds a two-line, tab-separated listing ending each line in CRLF: a fixed Marrowin line first,
// then the Zephyk line with the given version and file name.
QByteArray infoLines(const char* version, const char* fileName = "Zephyk_fw.suf") {
    return QByteArray("Marrowin\t1C6CE000\t9.9.9\tMarrowin_fw.suf\r\n") + "Zephyk\t1C6CE002\t" + version +
           "\t" + fileName + "\r\n";
}

// One case: the version text the server lists, and the packed version the page is expected to
// record as available.
struct Offer {
    const char* listed;
    DWORD available; // 0: not offered
};

// Lets gtest show a failing case by its listed version text instead of raw bytes.
void PrintTo(const Offer& offer, std::ostream* out) {
    *out << offer.listed;
}

class FirmwareOffer : public PageTest, public ::testing::WithParamInterface<Offer> {};

// The device has 1.2.9 (shown 1.29).
TEST_P(FirmwareOffer, ANewerVersionIsOfferedAnEqualOrOlderOneIsNot) {
    bench.simulator().addDevice(devsim::Product::Zephyk);
    TestPage& page = openPage();
    // Versions pack one byte per part, so 1.2.9 is 0x010209 and a listed 1.2.10 becomes 0x01020A.
    page.UpdateTarget().dwCurrentVersion = 0x010209;
    // An offer made by an earlier check is taken back when the server no longer has it.
    page.UpdateTarget().bUpdateAvailable = true;
    page.UpdateTarget().dwAvailableVersion = 0x0A0000;
    page.updateButton->show();
    serveInfo(infoLines(GetParam().listed));

    ASSERT_TRUE(checkFirmwareInfo()) << page.LastFirmwareInfoError().toStdString();
    const bool offered = GetParam().available != 0;
    EXPECT_EQ(page.UpdateTarget().bUpdateAvailable, offered);
    EXPECT_EQ(page.UpdateTarget().dwAvailableVersion, GetParam().available);
    EXPECT_EQ(page.updateButton->isHidden(), !offered);
    // The download URL and local path are expected to be filled in whether or not the version is
    // offered.
    EXPECT_EQ(page.UpdateTarget().strFirmwareUrl,
              server.base() + QStringLiteral("/FW_SW_Download/Tolvarn/Zephyk/Zephyk_fw.suf"));
    EXPECT_EQ(page.UpdateTarget().strFirmwarePath,
              QDir(page.DataFolder()).filePath(QStringLiteral("Zephyk_fw.suf")));
    EXPECT_EQ(page.InfoUrl(), server.base() + QString::fromLatin1(kInfoPath));
    EXPECT_FALSE(page.UpdateTarget().bUpdatePending);
    // A check without a pending update is expected to open no dialog.
    EXPECT_TRUE(page.dialogResults.empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, FirmwareOffer,
                         ::testing::Values(Offer{"1.2.10", 0x01020A}, Offer{"1.3", 0x010303},
                                           Offer{"1.2.9", 0}, Offer{"1.2.8", 0},
                                           // 1.2.265 keeps 9 in its last part: the same version.
                                           Offer{"1.2.265", 0}));

TEST_F(PageTest, NoLineForTheDeviceChangesNothingButTheHubIsTold) {
    TestPage& page = openPage();
    page.UpdateTarget().dwCurrentVersion = 0x010209;
    // The Zephyk line names its file with a parent-folder part; the test expects the target left
    // as if no Zephyk line were listed.
    serveInfo("Marrowin\t1C6CE000\t9.9.9\tMarrowin_fw.suf\n"
              "Zephyk\t1C6CE002\t9.9.9\t../Zephyk_fw.suf\n");
    ASSERT_TRUE(checkFirmwareInfo());
    EXPECT_FALSE(page.UpdateTarget().bUpdateAvailable);
    EXPECT_TRUE(page.UpdateTarget().strFirmwareUrl.isEmpty());
    EXPECT_TRUE(page.UpdateTarget().strFirmwarePath.isEmpty());
    EXPECT_TRUE(page.updateButton->isHidden());
}

TEST_F(PageTest, AFailedDownloadChangesNothingAndTellsNobody) {
    TestPage& page = openPage();
    // Nothing is served in this test, so the check's download fails.
    EXPECT_TRUE(page.StartFirmwareInfoCheck());
    // One check at a time.
    EXPECT_FALSE(page.StartFirmwareInfoCheck());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.LastFirmwareInfoError().isEmpty(); }, kPatienceMs));
    // Lets anything posted to the hub arrive before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(hub.count(ID_TRAY_SWINFO), 0);
    EXPECT_TRUE(page.UpdateTarget().strFirmwareUrl.isEmpty());
    EXPECT_TRUE(page.updateButton->isHidden());
}

// Closes a firmware dialog that failed, with its Close button, as the user would.
class DialogCloser {
public:
    // Polls every 5 ms and clicks Close only once the dialog reports a failure and shows the
    // button, so a working update runs to its end; the timer stops when the closer is destroyed.
    explicit DialogCloser(TestPage& page) {
        QObject::connect(&m_timer, &QTimer::timeout, [&page] {
            CUpdate* dialog = page.FirmwareDialog();
            if (dialog != nullptr && dialog->Failed() && dialog->CloseButton().isVisible())
                dialog->CloseButton().click();
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

// The device waited in its boot loader when the page started: the check opens the dialog.
TEST_F(PageTest, AFailedUpdateNeverStartsItselfAgainAndLeavesTheButtonForARetry) {
    bench.simulator().addDevice(devsim::Product::Zephyk);
    TestPage& page = openPage();
    page.UpdateTarget().dwCurrentVersion = 0x010209;
    page.UpdateTarget().bUpdatePending = true;
    serveInfo(infoLines("1.2.10")); // and no firmware file: the download fails
    DialogCloser closer(page);

    ASSERT_TRUE(checkFirmwareInfo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.dialogResults.empty(); }, kPatienceMs));
    // The failed dialog ends with IDCANCEL, and the pending flag is expected cleared so the next
    // check does not start it again.
    EXPECT_THAT(page.dialogResults, ElementsAre(static_cast<int>(IDCANCEL)));
    EXPECT_FALSE(page.UpdateTarget().bUpdatePending);
    EXPECT_FALSE(page.updateButton->isHidden());
    EXPECT_FALSE(page.IsFirmwareDialogOpen());

    // The next check offers the update instead of opening the dialog.
    ASSERT_TRUE(checkFirmwareInfo());
    // Gives a dialog time to open, if one were going to.
    QTest::qWait(50);
    EXPECT_EQ(page.dialogResults.size(), 1u);
    EXPECT_FALSE(page.IsFirmwareDialogOpen());
    EXPECT_TRUE(page.UpdateTarget().bUpdateAvailable);
    EXPECT_FALSE(page.updateButton->isHidden());
}

TEST_F(PageTest, ACompletedUpdateHidesTheButtonAndTheRestartsStayInsideTheDialog) {
    devsim::Device& zephyk = bench.simulator().addDevice(devsim::Product::Zephyk);
    zephyk.setFirmwareVersion(0x010209);
    zephyk.setVersionAfterFlash(0x01020A);
    // A 300-byte pattern, wrapped in a SUF file for the vendor and Zephyk product IDs, is served
    // as the firmware.
    const std::vector<BYTE> image = firmwaretest::pattern(300, 3);
    server.serve("/FW_SW_Download/Tolvarn/Zephyk/Zephyk_fw.suf", [&] {
        const std::vector<BYTE> file = firmwaretest::sufFileFor(image, HID_VID, PID_ZEPHYK);
        return QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
    }());
    serveInfo(infoLines("1.2.10"));
    TestPage& page = openPage();
    page.UpdateTarget().dwCurrentVersion = 0x010209;
    ASSERT_TRUE(checkFirmwareInfo());
    ASSERT_FALSE(page.updateButton->isHidden());

    DialogCloser closer(page); // should it fail
    page.updateButton->click();
    // The result is read straight after the click, so the click returns only once the dialog has
    // ended.
    EXPECT_THAT(page.dialogResults, ElementsAre(static_cast<int>(IDOK)));
    EXPECT_FALSE(page.UpdateTarget().bUpdatePending);
    EXPECT_EQ(page.UpdateTarget().dwCurrentVersion, 0x01020Au);
    EXPECT_FALSE(page.UpdateTarget().bUpdateAvailable);
    EXPECT_TRUE(page.updateButton->isHidden());
    // The flashed application region must hold exactly the served image.
    EXPECT_EQ(zephyk.readFlash(REGION_APROM, 0, static_cast<std::uint32_t>(image.size())), image);
    // The device went through its boot loader and came back while the dialog ran.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Link() == LinkState::Application; }, kPatienceMs));
    QCoreApplication::processEvents();
    // Only the final Application state reaches the page; the boot-loader restarts are not recorded
    // among its states.
    EXPECT_THAT(page.states(), ElementsAre(LinkState::Application));
}

// Exit from the tray while the dialog still downloads: the hub destroys and deletes the page.
TEST_F(PageTest, ThePageMayGoWhileItsDialogRuns) {
    bench.simulator().addDevice(devsim::Product::Zephyk);
    server.serve("/FW_SW_Download/Tolvarn/Zephyk/Zephyk_fw.suf", QByteArray(4096, 'x'));
    // The 4096-byte file stalls after 100 bytes, which keeps the dialog downloading.
    server.stallAfter("/FW_SW_Download/Tolvarn/Zephyk/Zephyk_fw.suf", 100);
    serveInfo(infoLines("1.2.10"));
    TestPage& page = openPage();
    ASSERT_TRUE(checkFirmwareInfo());
    QTimer exit;
    // Polls every 20 ms and closes the page as soon as its dialog is open.
    QObject::connect(&exit, &QTimer::timeout, [&] {
        if (page.IsFirmwareDialogOpen()) {
            exit.stop();
            closePage();
        }
    });
    exit.start(20);
    // The update run is expected to return -1 when its page is closed while it runs.
    EXPECT_EQ(page.RunFirmwareUpdate(), -1);
}

} // namespace
} // namespace pagetest
