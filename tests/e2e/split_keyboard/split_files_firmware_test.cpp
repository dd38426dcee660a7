/*
 * End-to-end tests of the split keyboard page's file and firmware handling. They cover saving a
 * layer to a .QXD file and opening it back, the profile values that seed each file dialog, files
 * the page refuses, cancelled dialogs, the update offer drawn from the served info list, giving up
 * on a silent update server, screenshots in national layouts, the boot loader path into the
 * firmware dialog, and the version shown after a refused flash. Each test plugs a simulated
 * keyboard and opens the page through the hub. It scripts the file dialogs and messages through
 * prompts in the order the clicks will raise them. It then checks the working block, the profile,
 * the buttons or the device transcript.
 */
#include "controls/ui/gdip_button.h"
#include "device/ui/update_dialog.h"
#include "keyboards/split_data_file.h"
#include "platform/profile_settings.h"
#include "split_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QPushButton>
#include <QTcpServer>
#include <gmock/gmock.h>

namespace splittest {
namespace {

using ::testing::HasSubstr;

// These are key indexes, not key codes. A record that maps kKeyA to kKeyB makes the page label
// kKeyA "B", which several tests check.
constexpr std::size_t kKeyA = 50;
constexpr std::size_t kKeyB = 69;

class SplitFiles : public SplitPageTest {
protected:
    // Names a file inside a temporary folder owned by this fixture, so each test writes its own
    // files and they go away with it.
    QString path(const QString& name) const { return QDir(m_files.path()).filePath(name); }

private:
    QTemporaryDir m_files;
};

TEST_F(SplitFiles, ALayerSavedAndOpenedAgainComesBackWhole) {
    devsim::Device& split = plugSplit();
    // Two records: kKeyA sends kKeyB on the plain layer, and kKeyB held with Fn sends the two
    // targets 0 and 51.
    const SplitReprogramBlock layer = layerBlock({{kKeyA, false, {kKeyB}}, {kKeyB, true, {0, 51}}});
    writeLayer(split, 0, layer);
    CDorlaniteDlg& page = openPage();

    const QString file = path(QStringLiteral("mine.QXD"));
    prompts->expectFileDialog(file);
    // SAVE must write exactly the encoded image of the block, byte for byte. It must also remember
    // the path under Path/TolvarnControlCenterData.
    click(page, CDorlaniteDlg::IDC_SAVE);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const SplitReprogramImage image = layer.encode();
    EXPECT_EQ(saved.readAll(), QByteArray(reinterpret_cast<const char*>(image.data()), image.size()));
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("Path"), QStringLiteral("TolvarnControlCenterData")),
              file);

    // The test requires the working block to be empty after this click. That way the OPEN below
    // can only have filled it from the file.
    click(page, CDorlaniteDlg::IDC_LAYER0);
    ASSERT_EQ(page.WorkingBlock(), SplitReprogramBlock{});
    prompts->expectFileDialog(file);
    click(page, CDorlaniteDlg::IDC_OPEN);
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.WorkingBlock(), layer);
    // Two records in the file give a record count of 2.
    EXPECT_EQ(page.RecordCount(), 2);
    EXPECT_EQ(page.KeyButton(kKeyA)->Look().lowerText, QStringLiteral("B"));
    // Opened, not applied: the keyboard has not got it yet.
    EXPECT_TRUE(page.HasChanges());
}

// Nothing remembered: both dialogs start in the data folder in Documents. After a SAVE, SAVE
// proposes the file it wrote, while OPEN still follows only its own value, which the page
// never writes.
TEST_F(SplitFiles, OpenFollowsItsOwnValueAndSaveTheFileSavedLast) {
    const QString section = QStringLiteral("Path");
    const QString openValue = QStringLiteral("DorlaniteData");
    platform::WriteProfileString(section, openValue, QString());
    platform::WriteProfileString(section, QStringLiteral("TolvarnControlCenterData"), QString());
    plugSplit();
    CDorlaniteDlg& page = openPage();
    prompts->expectFileDialog(QString());
    click(page, CDorlaniteDlg::IDC_OPEN);
    prompts->expectFileDialog(QString());
    click(page, CDorlaniteDlg::IDC_SAVE);
    prompts->expectFileDialog(path(QStringLiteral("mine")));
    click(page, CDorlaniteDlg::IDC_SAVE);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("mine.QXD"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("mine"))));
    EXPECT_EQ(platform::GetProfileString(section, QStringLiteral("TolvarnControlCenterData")),
              path(QStringLiteral("mine.QXD")));
    prompts->expectFileDialog(QString());
    click(page, CDorlaniteDlg::IDC_OPEN);
    prompts->expectFileDialog(QString());
    click(page, CDorlaniteDlg::IDC_SAVE);
    // OPEN's own value gives both its folder and its name.
    platform::WriteProfileString(section, openValue, QStringLiteral("/media/keys/game.QXD"));
    prompts->expectFileDialog(QString());
    click(page, CDorlaniteDlg::IDC_OPEN);
    EXPECT_EQ(platform::GetProfileString(section, openValue), QStringLiteral("/media/keys/game.QXD"));

    const QDir data(page.DataFolder());
    const auto dialogs = prompts->fileDialogs();
    // The six dialogs in click order are OPEN, SAVE (cancelled), SAVE of mine, OPEN, SAVE, OPEN.
    // Index 2 is the scripted save and is not checked.
    ASSERT_EQ(dialogs.size(), 6u);
    // With nothing remembered, OPEN proposes "Layer.QXD" in the data folder, while SAVE at index 1
    // proposes "layer.QXD" in lower case.
    EXPECT_EQ(dialogs[0].proposed, data.filePath(QStringLiteral("Layer.QXD")));
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("TolvarnControlCenter Data file (*.QXD)"));
    EXPECT_EQ(dialogs[1].proposed, data.filePath(QStringLiteral("layer.QXD")));
    EXPECT_EQ(dialogs[1].title, QStringLiteral("파일저장"));
    // OPEN after the save still proposes the default, since it reads only its own value. SAVE at
    // index 4 proposes the file written last.
    EXPECT_EQ(dialogs[3].proposed, data.filePath(QStringLiteral("Layer.QXD")));
    EXPECT_EQ(dialogs[4].proposed, path(QStringLiteral("mine.QXD")));
    EXPECT_EQ(dialogs[5].proposed, QStringLiteral("/media/keys/game.QXD"));
    // The folder part of OPEN's remembered value, /media/keys, becomes the page's data file
    // folder.
    EXPECT_EQ(page.DataFileFolder(), QStringLiteral("/media/keys"));
    EXPECT_TRUE(prompts->scriptDone());
}

TEST_F(SplitFiles, ARefusedFileLeavesEveryBlockAsItWas) {
    devsim::Device& split = plugSplit();
    const SplitReprogramBlock layer = layerBlock({{kKeyA, false, {kKeyB}}});
    writeLayer(split, 0, layer);
    CDorlaniteDlg& page = openPage();

    // An otherwise empty block whose count is forced to 101. Opening it must bring exactly one
    // message and leave both the working and the device block as the layer read from the keyboard.
    SplitReprogramBlock tooMany = layerBlock({});
    tooMany.Count = 101;
    const SplitReprogramImage image = tooMany.encode();
    const QString file = path(QStringLiteral("full.QXD"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(image.data()), image.size());
    out.close();

    prompts->expectFileDialog(file);
    prompts->expectMessage(QString());
    click(page, CDorlaniteDlg::IDC_OPEN);
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.WorkingBlock(), layer);
    EXPECT_EQ(page.DeviceBlock(), layer);
    EXPECT_EQ(page.RecordCount(), 1);
    EXPECT_EQ(page.KeyButton(kKeyA)->Look().lowerText, QStringLiteral("B"));
}

TEST_F(SplitFiles, ACancelledDialogChangesNothing) {
    plugSplit();
    CDorlaniteDlg& page = openPage();
    const SplitReprogramBlock before = page.WorkingBlock();
    // An empty answer cancels the dialog. Neither OPEN nor SAVE may touch the working block, and
    // the cancelled SAVE leaves the remembered path empty.
    prompts->expectFileDialog(QString());
    click(page, CDorlaniteDlg::IDC_OPEN);
    prompts->expectFileDialog(QString());
    click(page, CDorlaniteDlg::IDC_SAVE);
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.WorkingBlock(), before);
    EXPECT_TRUE(platform::GetProfileString(QStringLiteral("Path"), QStringLiteral("TolvarnControlCenterData"))
                    .isEmpty());
}

// One row of the firmware offer table: the version the info list names for Split, and whether the
// page should offer it.
struct Offer {
    const char* listed;
    bool offered;
};

class SplitFirmwareOffer : public SplitPageTest, public ::testing::WithParamInterface<Offer> {};

// The keyboard has 1.2.3; every layer read is followed by the check.
TEST_P(SplitFirmwareOffer, ANewerFirmwareShowsTheUpdateButton) {
    devsim::Device& split = plugSplit();
    split.setFirmwareVersion(0x010203);
    // Tab-separated lines of name, id, version and file name. The Zephyk line lists 9.9.9, yet
    // 1.2.3 must not be offered, so only the Split line applies to this keyboard.
    serveInfo(QByteArray("Zephyk\t1C6CE002\t9.9.9\tZephyk_fw.suf\r\nSplit\t1C6CA002\t") + GetParam().listed +
              "\tSplit_fw.suf\r\n");
    CDorlaniteDlg& page = openPage();
    // The check has ended only when the server has been asked and the firmware info worker is no
    // longer running.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.requests() > 0 && !page.IsWorkerRunning(DevicePage::kFirmwareInfoWorker); },
        kPatienceMs));
    hubtest::settle();
    ASSERT_TRUE(page.LastFirmwareInfoError().isEmpty()) << page.LastFirmwareInfoError().toStdString();
    EXPECT_EQ(page.InfoUrl(), server.base() + QString::fromLatin1(kInfoPath));
    EXPECT_EQ(page.PageButton(CDorlaniteDlg::IDC_FWUPDATE)->isVisible(), GetParam().offered);
    EXPECT_EQ(page.UpdateTarget().bUpdateAvailable, GetParam().offered);
    EXPECT_EQ(page.UpdateTarget().dwAvailableVersion, GetParam().offered ? 0x010204u : 0u);
    // The download URL is the server base plus a fixed folder and the listed file name. The
    // download goes to that file name in the data folder.
    EXPECT_EQ(page.UpdateTarget().strFirmwareUrl,
              server.base() + QStringLiteral("/FW_SW_Download/FW_SW_Download/SplitKeyboard/Split_fw.suf"));
    EXPECT_EQ(page.UpdateTarget().strFirmwarePath,
              QDir(page.DataFolder()).filePath(QStringLiteral("Split_fw.suf")));
}

INSTANTIATE_TEST_SUITE_P(Versions, SplitFirmwareOffer,
                         ::testing::Values(Offer{"1.2.4", true}, Offer{"1.2.3", false}));

// The server must start answering within 5 s (scaled by the test clock), not the 60 s that
// later progress gets: a server that takes the connection and stays silent is given up
// well before that.
TEST_F(SplitPageTest, TheFirmwareCheckGivesUpOnASilentServerAfterFiveSeconds) {
    // Listens but never accepts or answers, so a connection is taken and stays silent.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Points the update base at the silent server for the rest of this test.
    const firmwaretest::ScopedEnvironment base(
        "TOLVARN_UPDATE_BASE", QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()).toUtf8());
    CDorlaniteDlg& page = openPage(false);
    const int checksBefore = updateChecks;
    QElapsedTimer elapsed;
    elapsed.start();
    click(page, CDorlaniteDlg::IDC_FWINFO);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.LastFirmwareInfoError().isEmpty(); }, kPatienceMs));
    // The error must arrive before the longer 60 s progress limit, scaled by the test clock.
    EXPECT_LT(elapsed.elapsed(), platform::Clock::scaled(std::chrono::milliseconds(60000)).count());
    hubtest::settle();
    EXPECT_EQ(updateChecks, checksBefore);
    EXPECT_TRUE(page.PageButton(CDorlaniteDlg::IDC_FWUPDATE)->isHidden());
}

// A screenshot case: the layout code written into the keyboard's info block and used to encode the
// layer, the locale to show, and the output file name.
struct Shot {
    int layoutCode;
    QLocale::Language language;
    QLocale::Territory territory;
    const char* file;
};

class SplitScreenshots : public SplitPageTest, public ::testing::WithParamInterface<Shot> {};

// The page in a national layout, saved into the build folder for a person to look at.
TEST_P(SplitScreenshots, ThePageInANationalLayout) {
    const QLocale previous;
    QLocale::setDefault(QLocale(GetParam().language, GetParam().territory));
    devsim::Device& split = plugSplit(devsim::Mode::Application, GetParam().layoutCode);
    split.setFirmwareVersion(0x010203);
    // Key 27 held with Fn sends keys 0 and 50. The layer is encoded with the same layout code as
    // the keyboard.
    writeLayer(split, 0, layerBlock({{kKeyA, false, {kKeyB}}, {27, true, {0, 50}}}, GetParam().layoutCode));
    CDorlaniteDlg& page = openPage();
    // Waits until the busy look is gone, so the image shows the page itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.IsBusyLookShown(); }, kPatienceMs));
    const QImage shot = page.grab().toImage();
    QLocale::setDefault(previous);
    ASSERT_EQ(shot.size(), QSize(1200, 418));
    const QString path =
        QDir(QStringLiteral(TOLVARN_SCREENSHOT_DIR)).filePath(QString::fromLatin1(GetParam().file));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SplitScreenshots,
    ::testing::Values(Shot{104, QLocale::English, QLocale::UnitedStates, "split_page_us.png"},
                      Shot{105, QLocale::French, QLocale::France, "split_page_fr_iso.png"}));

} // namespace
} // namespace splittest

namespace splittest {
namespace {

// A keyboard waiting in its boot loader with this keyboard's firmware: the check opens the
// firmware dialog by itself; once it has ended without an update it never opens itself again.
TEST_F(SplitPageTest, TheBootLoaderLeadsToTheFirmwareDialogOnce) {
    plugSplit(devsim::Mode::BootLoader);
    prompts->allowMessages();
    serveInfo("Split\t1C6CA002\t1.2.4\tSplit_fw.suf\r\n"); // and no firmware file: the download fails
    // Every 5 ms, the timer closes the firmware dialog once it has failed and shows its close
    // button, counting each dialog it closes.
    QTimer closer;
    int dialogsSeen = 0;
    CDorlaniteDlg* page = nullptr;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        CUpdate* dialog = page != nullptr ? page->FirmwareDialog() : nullptr;
        if (dialog != nullptr && dialog->Failed() && dialog->CloseButton().isVisible()) {
            ++dialogsSeen;
            dialog->CloseButton().click();
        }
    });
    closer.start(5);
    // page is set only after the timer starts; the timer's lambda tests it for null until then.
    page = &openPage(false);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialogsSeen == 1 && !page->IsFirmwareDialogOpen(); }, kPatienceMs));
    // After the failed download, no update is pending, but the update button stays visible.
    EXPECT_FALSE(page->UpdateTarget().bUpdatePending);
    EXPECT_TRUE(page->PageButton(CDorlaniteDlg::IDC_FWUPDATE)->isVisible());

    const int requests = server.requests();
    // A second check by hand reaches the server again but must not reopen the dialog, so the count
    // stays at 1.
    click(*page, CDorlaniteDlg::IDC_FWINFO);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return server.requests() > requests && !page->IsWorkerRunning(DevicePage::kFirmwareInfoWorker);
        },
        kPatienceMs));
    hubtest::settle();
    EXPECT_FALSE(page->IsFirmwareDialogOpen());
    EXPECT_EQ(dialogsSeen, 1);
}

// The keyboard came back with another version than the server named: the dialog refuses the
// update, and the page reads only the version, so it shows what the keyboard runs now.
TEST_F(SplitPageTest, AfterARefusedUpdateThePageShowsTheVersionTheKeyboardRuns) {
    devsim::Device& split = plugSplit();
    split.setFirmwareVersion(0x010203);
    // The keyboard runs 1.2.3 and reports 1.3.0 after the flash, not the 1.2.4 the server named.
    split.setVersionAfterFlash(0x010300);
    const std::vector<BYTE> file =
        firmwaretest::sufFileFor(firmwaretest::pattern(150, 9), HID_VID, PID_DORLANITE);
    serveInfo("Split\t1C6CA002\t1.2.4\tSplit_fw.suf\r\n");
    server.serve("/FW_SW_Download/FW_SW_Download/SplitKeyboard/Split_fw.suf",
                 QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())));
    CDorlaniteDlg& page = openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.PageButton(CDorlaniteDlg::IDC_FWUPDATE)->isVisible(); },
                                kPatienceMs));
    // The shown text joins major, then "." and minor, then the patch digit, so 0x010203 reads "FW
    // Ver 1.23".
    ASSERT_EQ(page.FirmwareVersionText(), QStringLiteral("FW Ver 1.23"));
    QString refusal;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        CUpdate* dialog = page.FirmwareDialog();
        if (dialog == nullptr || !dialog->Failed() || !dialog->CloseButton().isVisible())
            return;
        // Keeps the dialog's last status line, which holds the reason it refused.
        refusal = dialog->StatusHistory().last();
        dialog->CloseButton().click();
    });
    closer.start(5);
    const int reads = page.ReadsDone();
    // Counts reports sent to the device whose command byte is HIDCMD_READ_INFO, skipping notes in
    // the transcript.
    const auto infoReads = [&] {
        const auto transcript = bus.simulator().transcript();
        return std::count_if(transcript.begin(), transcript.end(), [](const auto& entry) {
            return entry.toDevice && !entry.isNote() && entry.report[1] == HIDCMD_READ_INFO;
        });
    };
    // Cleared so only reads caused by the update are counted.
    bus.simulator().clearTranscript();

    click(page, CDorlaniteDlg::IDC_FWUPDATE); // the dialog runs to its end in here
    closer.stop();
    EXPECT_TRUE(refusal.contains(QStringLiteral("runs version 1.30, not 1.24"))) << refusal.toStdString();
    EXPECT_FALSE(page.IsFirmwareDialogOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.FirmwareVersionText() == QStringLiteral("FW Ver 1.30"); },
                                kPatienceMs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !page.IsWorkerRunning(KeyMapPage::kVersionWorker); }, kPatienceMs));
    hubtest::settle();
    // The version only: no layer, no device information.
    EXPECT_EQ(page.ReadsDone(), reads);
    EXPECT_EQ(infoReads(), 0);
    EXPECT_TRUE(page.PageButton(CDorlaniteDlg::IDC_FWUPDATE)->isVisible());
}

} // namespace
} // namespace splittest
