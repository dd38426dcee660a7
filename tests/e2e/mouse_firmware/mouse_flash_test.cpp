#include "controls/ui/text_progress_ctrl.h"
#include "device/firmware_update_note.h"
#include "device/firmware_update_target.h"
#include "e2e/mouse_firmware/mouse_firmware_fixture.h"
#include "mouse/kept_profile_table.h"
#include "mouse/mouse_firmware_update.h"
#include "mouse/ui/mouse_superspeed_page.h"
#include "platform/commands.h"
#include "platform/string_table.h"
#include "support/odd_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace mousefwtest {
namespace {

using devsim::Mode;

constexpr std::size_t kBodySize = 5000; // not a multiple of 56 nor of 512
constexpr DWORD kOldVersion = 0x010203;
constexpr DWORD kNewVersion = 0x010300;

std::vector<BYTE> body() {
    return firmwaretest::pattern(kBodySize, 3);
}

std::size_t firstIndexOf(const std::vector<mousetest::Sent>& packets, BYTE code, int region = -1) {
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // An erase names its region in its second byte, a read or write in its third.
        const BYTE named = code == HIDCMD_ERASE ? packets[i].rest[0] : packets[i].rest[1];
        if (packets[i].code == code && (region < 0 || named == region))
            return i;
    }
    return packets.size();
}

class MouseFlashing : public MouseFirmwareTest, public ::testing::WithParamInterface<MouseRow> {
protected:
    // The window with its Update popup where it stands over it.
    void saveWithPopup(const QString& name) {
        QPixmap picture = dialog().grab();
        QPainter painter(&picture);
        painter.drawPixmap(popup().pos() - dialog().pos(), popup().grab());
        painter.end();
        const QString pictures = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(pictures));
        EXPECT_TRUE(picture.save(pictures + QLatin1Char('/') + name));
    }
};

// From application mode: the boot-loader area first, the boot hold, the write through the
// boot loader, the reset, and the mouse back with its new version.
TEST_P(MouseFlashing, FlashesAFileThroughTheBootLoaderBackToTheNewVersion) {
    const WORD pid = mouseModelParams(GetParam().model).productId;
    devsim::Device& mouse = plug(GetParam());
    mouse.setFirmwareVersion(kOldVersion);
    mouse.setVersionAfterFlash(kNewVersion);
    installLdrom(pid);
    open(GetParam());
    showUpdateTab();
    bus.simulator().clearTranscript();
    const int readsBefore = dialog().ReadsDone();

    ASSERT_TRUE(openAndWait(writeSuf(QStringLiteral("mouse.suf"), sufFor(body(), pid))));
    EXPECT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    EXPECT_EQ(popup().Message(), platform::loadUiString(110));
    EXPECT_TRUE(popup().IsOkShown());
    EXPECT_EQ(page().HighestProgress(), 100);
    // The bar stays full beside "completed".
    EXPECT_EQ(page().ProgressBar()->GetPos(), 100);
    if (GetParam().model == MouseModel::Harvex && GetParam().layout == kVendorOnMi01)
        saveWithPopup(QStringLiteral("mouse_update_completed.png"));
    EXPECT_TRUE(dialog().IsConnected());
    EXPECT_EQ(mouse.mode(), Mode::Application);
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, kBodySize), body());
    EXPECT_EQ(mouse.readFlash(REGION_LDROM, 0x100000,
                              static_cast<std::uint32_t>(firmwaretest::ldromImageFor(pid).size())),
              firmwaretest::ldromImageFor(pid));
    // The window reads the mouse that came back: its new version and its table.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return dialog().FirmwareVersion() == kNewVersion && dialog().ReadsDone() > readsBefore &&
                   !dialog().IsBusy();
        },
        kPatienceMs));
    ASSERT_TRUE(dialog().TableImage().has_value());
    EXPECT_EQ(*dialog().TableImage(), tableOf(mouse));

    // The boot-loader area is read before the boot hold; the write comes after it.
    const std::vector<mousetest::Sent> packets = sent();
    const std::size_t ldromRead = firstIndexOf(packets, HIDCMD_READ, REGION_LDROM);
    const std::size_t hold = firstIndexOf(packets, HIDCMD_RESET);
    const std::size_t apromErase = firstIndexOf(packets, HIDCMD_ERASE, REGION_APROM);
    ASSERT_LT(hold, packets.size());
    EXPECT_LT(ldromRead, hold);
    EXPECT_LT(hold, apromErase);
    ASSERT_LT(apromErase, packets.size());
    EXPECT_TRUE(mouse.protocolErrors().empty());
    if (GetParam().model == MouseModel::Jostrel && GetParam().layout == kVendorOnMi01) {
        const QString pictures = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(pictures));
        EXPECT_TRUE(dialog().grab().save(pictures + QStringLiteral("/jostrel_update.png")));
    }
}

INSTANTIATE_TEST_SUITE_P(Models, MouseFlashing,
                         ::testing::Values(kHarvex, kHarvexPro, kJostrel, vendorOnMi02(kHarvex),
                                           vendorOnMi02(kHarvexPro), vendorOnMi02(kHarvex3389),
                                           vendorOnMi02(kJostrel)));

// Without an installed boot-loader image the mouse keeps its own, is told so, and is flashed.
TEST_F(MouseFirmwareTest, WithoutABootLoaderImageTheMouseKeepsItsOwn) {
    devsim::Device& mouse = plug(kHarvex3389.product);
    const WORD pid = mouseModelParams(kHarvex3389.model).productId;
    const std::vector<BYTE> ownLoader = mouse.readFlash(REGION_LDROM, 0x100000, 256);
    open(kHarvex3389);
    showUpdateTab();
    bus.simulator().clearTranscript();
    ASSERT_TRUE(openAndWait(writeSuf(QStringLiteral("m.suf"), sufFor(body(), pid))));
    EXPECT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    EXPECT_EQ(mouse.readFlash(REGION_LDROM, 0x100000, 256), ownLoader);
    for (const mousetest::Sent& packet : sent())
        EXPECT_FALSE((packet.code == HIDCMD_ERASE || packet.code == HIDCMD_WRITE) &&
                     packet.rest[1] == REGION_LDROM);
}

// Found waiting in its boot loader at opening: the window shows the Update tab, and the
// file is written at once.
TEST_F(MouseFirmwareTest, AMouseWaitingInItsBootLoaderIsFlashedFromTheUpdateTab) {
    devsim::Device& mouse = plug(kHarvex.product);
    mouse.setVersionAfterFlash(kNewVersion);
    ASSERT_TRUE(openFromBootLoader(mouse, kHarvex));
    ASSERT_TRUE(openAndWait(writeSuf(QStringLiteral("h.suf"), sufFor(body(), PID_HARVEX))));
    EXPECT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, kBodySize), body());
    EXPECT_EQ(mouse.mode(), Mode::Application);
}

// What a write cut at piece 20 leaves of a table: the owner id at its end is erased.
void cutTable(devsim::Device& mouse) {
    std::vector<std::uint8_t> erased(PROFILE_TABLE_SIZE - 20 * FLASH_PIECE_MAX, 0xFF);
    mouse.writeFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR + 20 * FLASH_PIECE_MAX, erased);
}

// The boot loader's id block starts with the profile tag, which reads as the next model's id:
// with the owner word erased, the owner comes from the table kept at the last whole read, so
// the Harvex still opens its Update tab from its boot loader and is flashed.
TEST_F(MouseFirmwareTest, AHarvexWithACutTableIsFlashedFromItsBootLoader) {
    devsim::Device& mouse = plug(kHarvex.product);
    mouse.setVersionAfterFlash(kNewVersion);
    ASSERT_TRUE(saveKeptProfileTable(
        keptProfileTablePath(platform::documentsDataFolder(), HID_VID, PID_HARVEX), tableOf(mouse)));
    cutTable(mouse);
    ASSERT_TRUE(openFromBootLoader(mouse, kHarvex));
    EXPECT_TRUE(dialog().IsBootloaderForModel());
    ASSERT_TRUE(openAndWait(writeSuf(QStringLiteral("h.suf"), sufFor(body(), PID_HARVEX))));
    EXPECT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, kBodySize), body());
    EXPECT_EQ(mouse.mode(), Mode::Application);
}

// Without any copy of the owner the boot loader could not tell the mouse after a restart:
// the update stops before the boot hold, and the mouse keeps running its firmware.
TEST_F(MouseFirmwareTest, AMouseWithoutAnOwnerIsNotHandedToItsBootLoader) {
    devsim::Device& mouse = plug(kHarvex.product);
    open(kHarvex);
    showUpdateTab();
    // Another computer's cut write; this one never read the table whole.
    QFile::remove(keptProfileTablePath(platform::documentsDataFolder(), HID_VID, PID_HARVEX));
    dialog().ForgetTableForTesting();
    cutTable(mouse);
    bus.simulator().clearTranscript();
    ASSERT_TRUE(openAndWait(writeSuf(QStringLiteral("h.suf"), sufFor(body(), PID_HARVEX))));
    EXPECT_FALSE(page().LastUpdateSucceeded());
    EXPECT_TRUE(popup().Message().contains(QStringLiteral("Nothing was changed")))
        << popup().Message().toStdString();
    EXPECT_EQ(count(sentCodes(), HIDCMD_RESET), 0);
    EXPECT_EQ(count(sentCodes(), HIDCMD_ERASE), 0);
    EXPECT_EQ(mouse.mode(), Mode::Application);
    // Nothing waits in a boot loader: the next start has nothing to tell.
    EXPECT_FALSE(notedFirmwareUpdate());
}

// A boot loader that turns out not to be this mouse's after the update restarted the mouse
// into it is sent back to its application; one found waiting is left as it was, and the
// text says which.
TEST_F(MouseFirmwareTest, ARefusedBootLoaderIsSentBackOnlyWhenTheUpdateHeldIt) {
    prompts->allowMessages();
    devsim::Device& other = plug(kHarvexPro.product);
    const std::vector<BYTE> file = sufFor(body(), PID_HARVEX);
    const std::vector<std::uint8_t> application = other.readFlash(REGION_APROM, 0, kBodySize);
    for (const bool heldByUs : {false, true}) {
        other.setMode(Mode::BootLoader);
        ASSERT_TRUE(other.waitForMode(Mode::BootLoader, std::chrono::seconds(5)));
        CDeviceUpdate device;
        const MouseFlashOutcome outcome =
            flashMouseFirmware(device, file, makeDeviceId(HID_VID, PID_HARVEX), std::nullopt, heldByUs, {});
        EXPECT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.message().contains(heldByUs ? QStringLiteral("sent back to its firmware")
                                                        : QStringLiteral("left as it was found")))
            << outcome.message().toStdString();
        EXPECT_TRUE(
            other.waitForMode(heldByUs ? Mode::Application : Mode::BootLoader, std::chrono::seconds(5)))
            << heldByUs;
    }
    EXPECT_EQ(other.readFlash(REGION_APROM, 0, kBodySize), application);
}

// A mouse that does not come back from its boot hold ends the wait with a message and OK.
TEST_F(MouseFirmwareTest, AMouseThatDoesNotRestartEndsTheWait) {
    devsim::Device& mouse = plug(kHarvex.product);
    open(kHarvex);
    showUpdateTab();
    mouse.setResetDelay(std::chrono::minutes(10));
    ASSERT_TRUE(openAndWait(writeSuf(QStringLiteral("h.suf"), sufFor(body(), PID_HARVEX))));
    EXPECT_FALSE(page().LastUpdateSucceeded());
    EXPECT_TRUE(popup().isVisible());
    EXPECT_TRUE(popup().IsOkShown());
    EXPECT_TRUE(page().Button(MouseUpdatePage::IDC_UPD_OPEN)->isEnabled());
    EXPECT_FALSE(page().IsUpdateInProgress());
    EXPECT_EQ(count(sentCodes(), HIDCMD_WRITE), 0);
}

struct Interruption {
    const char* name;
    devsim::Faults faults;
    const char* told; // what the one message says happened
};

class MouseWriteInterrupted : public MouseFirmwareTest, public ::testing::WithParamInterface<Interruption> {};

// Each fault ends the update with one message that says what happened and OK (no message
// box besides), the mouse waits in its boot loader, no second attempt starts by itself, and
// Update with the same file then completes.
TEST_P(MouseWriteInterrupted, EndsWithItsMessageAndASecondAttemptCompletes) {
    devsim::Device& mouse = plug(kHarvex.product);
    ASSERT_TRUE(openFromBootLoader(mouse, kHarvex));
    mouse.setFaults(GetParam().faults);
    ASSERT_TRUE(openAndWait(writeSuf(QStringLiteral("h.suf"), sufFor(body(), PID_HARVEX))));
    EXPECT_FALSE(page().LastUpdateSucceeded());
    EXPECT_TRUE(popup().Message().contains(QString::fromUtf8(GetParam().told)))
        << popup().Message().toStdString();
    EXPECT_TRUE(popup().isVisible());
    EXPECT_TRUE(popup().IsOkShown());
    EXPECT_FALSE(page().IsUpdateInProgress());
    EXPECT_TRUE(page().Button(MouseUpdatePage::IDC_UPD_OPEN)->isEnabled());
    EXPECT_EQ(mouse.mode(), Mode::BootLoader);
    // Were the program ended now, its next start would name the mouse that waits on the bus.
    EXPECT_EQ(notedFirmwareUpdate(),
              mouse.present() ? std::optional<int>(UPDKIND_HARVEX) : std::optional<int>());
    // The popup closes with its own face; the same file is offered again beside OPEN, which
    // takes another, and a click on either reaches it.
    EXPECT_EQ(popup().OkButton()->Look().imageId, CUpateInfo::kOkFace);
    QAbstractButton* update = page().Button(MouseUpdatePage::IDC_UPD_UPDATE);
    QAbstractButton* open = page().Button(MouseUpdatePage::IDC_UPD_OPEN);
    EXPECT_TRUE(update->isVisible());
    EXPECT_TRUE(open->isVisible());
    EXPECT_FALSE(update->geometry().intersects(open->geometry()));
    EXPECT_EQ(page().childAt(update->geometry().center()), update);
    EXPECT_EQ(page().childAt(open->geometry().center()), open);
    EXPECT_FALSE(page().Button(MouseUpdatePage::IDC_UPD_UPDATE)->Look().checkedLook);
    if (std::string(GetParam().name) == "RefusedPiece") {
        const QString pictures = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(pictures));
        EXPECT_TRUE(dialog().grab().save(pictures + QStringLiteral("/mouse_update_failed.png")));
        EXPECT_TRUE(popup().grab().save(pictures + QStringLiteral("/mouse_update_failed_popup.png")));
    }
    mouse.plugIn();

    // Nothing more is sent while the user has not asked again.
    bus.simulator().clearTranscript();
    QTest::qWait(platform::Clock::scaledMs(MouseUpdatePage::kBootWaitMs * 2));
    hubtest::settle();
    EXPECT_EQ(sentCodes(), std::vector<BYTE>{});
    EXPECT_EQ(page().UpdatesEnded(), 1);

    mouse.setFaults({});
    const int before = page().UpdatesEnded();
    ASSERT_TRUE(update->isEnabled());
    update->click();
    ASSERT_TRUE(waitEnded(before));
    EXPECT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, kBodySize), body());
    EXPECT_EQ(mouse.mode(), Mode::Application);
    EXPECT_FALSE(notedFirmwareUpdate());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MouseWriteInterrupted,
    ::testing::Values(
        // Refused at every one of its resends.
        Interruption{"RefusedPiece",
                     {.refuseWritePiece = 20, .refuseWritePieceCount = FLASH_PIECE_ATTEMPTS_MAX},
                     "did not confirm a piece"},
        Interruption{"SilentWrite", {.noReply = true, .noReplyCode = HIDCMD_WRITE}, "stopped answering"},
        Interruption{"ShortReply",
                     {.truncatedReplySize = 4, .truncatedReplyCode = HIDCMD_WRITE},
                     "did not confirm a piece"},
        Interruption{"RefusedErase",
                     {.zeroStatus = true, .zeroStatusCode = HIDCMD_ERASE},
                     "did not confirm the erase"},
        Interruption{
            "SilentErase", {.noReply = true, .noReplyCode = HIDCMD_ERASE}, "did not confirm the erase"},
        // The id block's 74 reads at Update and again before the write, the erase, 25 pieces.
        Interruption{"Unplugged", {.disconnectAfterReports = 74 + 74 + 1 + 25}, "unplugged"}),
    [](const auto& row) { return std::string(row.param.name); });

// After a failed write OPEN stays beside the retry: another file chosen there is written.
TEST_F(MouseFirmwareTest, AfterAFailedWriteOpenTakesAnotherFile) {
    devsim::Device& mouse = plug(kHarvex.product);
    ASSERT_TRUE(
        openWithARefusedWrite(mouse, writeSuf(QStringLiteral("first.suf"), sufFor(body(), PID_HARVEX))));
    EXPECT_FALSE(page().LastUpdateSucceeded());
    EXPECT_TRUE(page().IsFileAccepted());

    const std::vector<BYTE> other = firmwaretest::pattern(kBodySize, 7);
    ASSERT_TRUE(openAndWait(writeSuf(QStringLiteral("second.suf"), sufFor(other, PID_HARVEX))));
    EXPECT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, kBodySize), other);
    EXPECT_EQ(mouse.mode(), Mode::Application);
    EXPECT_TRUE(page().Button(MouseUpdatePage::IDC_UPD_UPDATE)->isHidden());
    // The run's first OPEN starts in the data folder, the next where the file chosen last was.
    const auto dialogs = prompts->fileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].proposed, dialog().DataFolder());
    EXPECT_EQ(QFileInfo(dialogs[1].proposed).canonicalFilePath(),
              QFileInfo(folder.path()).canonicalFilePath());
}

struct RetryCase {
    const char* name;
    bool refusedAtOpen; // else OPEN is cancelled
};

class MouseRetryAfterOpen : public MouseFirmwareTest, public ::testing::WithParamInterface<RetryCase> {};

// After a failed write, OPEN cancelled or given a file it refuses leaves the retry on the file
// chosen before: Update reads it again from the disk and writes what it holds now.
TEST_P(MouseRetryAfterOpen, UpdateWritesTheFileChosenBefore) {
    devsim::Device& mouse = plug(kHarvex.product);
    const QString chosen = writeSuf(QStringLiteral("chosen.suf"), sufFor(body(), PID_HARVEX));
    ASSERT_TRUE(openWithARefusedWrite(mouse, chosen));
    EXPECT_FALSE(page().LastUpdateSucceeded());
    popup().hide();

    if (GetParam().refusedAtOpen) {
        prompts->expectFileDialog(
            writeSuf(QStringLiteral("other-mouse.suf"), sufFor(body(), PID_HARVEX3389)));
    } else {
        prompts->expectFileDialog(QString());
    }
    page().Button(MouseUpdatePage::IDC_UPD_OPEN)->click();
    hubtest::settle();
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_FALSE(page().IsFileAccepted());
    EXPECT_EQ(popup().isVisible(), GetParam().refusedAtOpen);
    EXPECT_EQ(page().FilePath(), chosen);
    EXPECT_EQ(page().FileNameEdit()->text(), QStringLiteral("chosen.suf"));
    QAbstractButton* update = page().Button(MouseUpdatePage::IDC_UPD_UPDATE);
    ASSERT_TRUE(update->isVisible());
    ASSERT_TRUE(update->isEnabled());
    popup().hide();

    // The file changed on the disk since it was chosen.
    const std::vector<BYTE> now = firmwaretest::pattern(kBodySize, 11);
    writeSuf(QStringLiteral("chosen.suf"), sufFor(now, PID_HARVEX));
    const int before = page().UpdatesEnded();
    update->click();
    ASSERT_TRUE(waitEnded(before));
    EXPECT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, kBodySize), now);
    EXPECT_EQ(mouse.mode(), Mode::Application);
    EXPECT_TRUE(update->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Open, MouseRetryAfterOpen,
                         ::testing::Values(RetryCase{"Cancelled", false}, RetryCase{"Refused", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// The file Update names is checked again as any firmware file: one that no longer fits is
// told, and nothing is sent to the mouse waiting in its boot loader.
TEST_F(MouseFirmwareTest, AChosenFileThatNoLongerFitsIsToldAtTheRetry) {
    devsim::Device& mouse = plug(kHarvex.product);
    const QString chosen = writeSuf(QStringLiteral("chosen.suf"), sufFor(body(), PID_HARVEX));
    ASSERT_TRUE(openWithARefusedWrite(mouse, chosen));
    EXPECT_FALSE(page().LastUpdateSucceeded());
    popup().hide();
    const std::vector<BYTE> flashed = mouse.readFlash(REGION_APROM, 0, kBodySize);

    writeSuf(QStringLiteral("chosen.suf"), sufFor(body(), PID_HARVEX3389));
    bus.simulator().clearTranscript();
    const int before = page().UpdatesEnded();
    page().Button(MouseUpdatePage::IDC_UPD_UPDATE)->click();
    hubtest::settle();
    EXPECT_TRUE(popup().isVisible());
    EXPECT_TRUE(popup().IsOkShown());
    EXPECT_EQ(popup().Message(), mouseFileRefusalText(MouseModel::Harvex, MouseFileCheck::OtherDevice));
    EXPECT_FALSE(page().IsUpdateInProgress());
    QTest::qWait(platform::Clock::scaledMs(MouseUpdatePage::kBootWaitMs * 2));
    hubtest::settle();
    EXPECT_EQ(page().UpdatesEnded(), before);
    EXPECT_EQ(count(sentCodes(), HIDCMD_ERASE), 0);
    EXPECT_EQ(count(sentCodes(), HIDCMD_WRITE), 0);
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, kBodySize), flashed);
    EXPECT_EQ(mouse.mode(), Mode::BootLoader);
}

struct Refusal {
    const char* name;
    std::size_t bodySize;
    bool wrongTag;
    WORD productId;
    MouseRow mouse = kHarvexPro;
    const char* prefix = "[Harvex 3360] ";
};

class MouseFileRefused : public MouseFirmwareTest, public ::testing::WithParamInterface<Refusal> {};

// A file that does not fit is refused at OPEN with the model's text, before anything is sent.
TEST_P(MouseFileRefused, IsRefusedBeforeAnythingIsSent) {
    const MouseRow& row = GetParam().mouse;
    devsim::Device& mouse = plug(row.product);
    open(row);
    showUpdateTab();
    ASSERT_TRUE(waitIdle());
    bus.simulator().clearTranscript();
    SufTag tag = SufFamilyTags[SUF_COMPARED_TAG];
    if (GetParam().wrongTag)
        tag = SufFamilyTags[0];
    std::vector<BYTE> file = firmwaretest::sufFileFor(firmwaretest::pattern(GetParam().bodySize, 1), HID_VID,
                                                      GetParam().productId, tag);
    if (GetParam().bodySize == 0 && std::string(GetParam().name) == "Short")
        file.resize(SUF_HEADER_SIZE - 1);
    prompts->expectFileDialog(writeSuf(QStringLiteral("bad.suf"), file));
    page().Button(MouseUpdatePage::IDC_UPD_OPEN)->click();
    hubtest::settle();
    EXPECT_FALSE(page().IsFileAccepted());
    EXPECT_FALSE(page().IsUpdateInProgress());
    EXPECT_TRUE(popup().isVisible());
    EXPECT_TRUE(popup().IsOkShown());
    const QString prefix = QString::fromLatin1(GetParam().prefix);
    EXPECT_TRUE(popup().Message().startsWith(prefix)) << popup().Message().toStdString();
    if (GetParam().productId != mouseModelParams(row.model).productId) {
        EXPECT_EQ(popup().Message(),
                  prefix + QStringLiteral("This is a firmware file that does not fit on the device."));
    }
    EXPECT_TRUE(page().Button(MouseUpdatePage::IDC_UPD_OPEN)->isEnabled());
    // Update does not start anything while no file was ever accepted either.
    page().OnBnClickedUpdate();
    QTest::qWait(platform::Clock::scaledMs(MouseUpdatePage::kBootWaitMs));
    hubtest::settle();
    for (const mousetest::Sent& packet : sent())
        EXPECT_TRUE(packet.code == HIDCMD_GET_VERSION || packet.code == HIDCMD_GET_REG ||
                    packet.code == HIDCMD_READ)
            << int(packet.code);
    EXPECT_EQ(mouse.mode(), Mode::Application);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MouseFileRefused,
    ::testing::Values(Refusal{"Short", 0, false, PID_HARVEXPRO},
                      Refusal{"EmptyBody", 0, false, PID_HARVEXPRO},
                      Refusal{"TooLarge", APROM_MAX_SIZE + 1, false, PID_HARVEXPRO},
                      Refusal{"WrongTag", 100, true, PID_HARVEXPRO},
                      Refusal{"OtherMouse", 100, false, PID_HARVEX3389},
                      Refusal{"JostrelGivenAHarvexFile", 100, false, PID_HARVEX, kJostrel, "[Jostrel] "},
                      Refusal{"JostrelWrongTag", 100, true, PID_JOSTREL, kJostrel, "[Jostrel] "}),
    [](const auto& row) { return std::string(row.param.name); });

// Something that is no regular file, given at OPEN, is refused at once with the model's text
// for a file that cannot be read: the window never waits on it, and nothing is sent.
TEST_F(MouseFirmwareTest, AnOddFileAtOpenIsRefusedAtOnce) {
    plug(kHarvex.product);
    open(kHarvex);
    showUpdateTab();
    ASSERT_TRUE(waitIdle());
    bus.simulator().clearTranscript();
    for (const testsupport::OddFile& odd : testsupport::oddFiles()) {
        SCOPED_TRACE(odd.name);
        const QString path = folder.filePath(QStringLiteral("odd-%1.suf").arg(odd.kind));
        ASSERT_TRUE(odd.make(path));
        prompts->expectFileDialog(path);
        {
            const testsupport::Bounds bounds(QStringLiteral("OPEN on a %1").arg(QLatin1String(odd.name)));
            page().Button(MouseUpdatePage::IDC_UPD_OPEN)->click();
            hubtest::settle();
        }
        EXPECT_FALSE(page().IsFileAccepted());
        EXPECT_FALSE(page().IsUpdateInProgress());
        EXPECT_TRUE(popup().isVisible());
        EXPECT_EQ(popup().Message(), mouseFileRefusalText(MouseModel::Harvex, MouseFileCheck::Unreadable));
        EXPECT_EQ(testsupport::fileKindAt(path), odd.kind);
        popup().hide();
    }
    for (const devsim::TranscriptEntry& entry : bus.simulator().transcript())
        EXPECT_FALSE(entry.toDevice && entry.size > 1 && entry.report[1] != HIDCMD_GET_VERSION &&
                     entry.report[1] != HIDCMD_GET_REG && entry.report[1] != HIDCMD_READ)
            << int(entry.report[1]);
}

// The largest body is accepted and written whole.
TEST_F(MouseFirmwareTest, TheLargestBodyIsWrittenWhole) {
    devsim::Device& mouse = plug(kHarvex.product);
    ASSERT_TRUE(openFromBootLoader(mouse, kHarvex));
    const std::vector<BYTE> largest = firmwaretest::pattern(APROM_MAX_SIZE, 9);
    ASSERT_TRUE(openAndWait(writeSuf(QStringLiteral("big.suf"), sufFor(largest, PID_HARVEX))));
    EXPECT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, APROM_MAX_SIZE), largest);
}

// The service restarts: LDROM holds the mouse in its boot loader, APROM sends it back.
TEST_F(MouseFirmwareTest, ServiceCommandsRestartTheMouseBothWays) {
    devsim::Device& mouse = plug(kHarvex.product);
    open(kHarvex);
    showUpdateTab();
    platform::SendCommand(&page(), MouseUpdatePage::IDC_UPD_LDROM);
    EXPECT_TRUE(mouse.waitForMode(Mode::BootLoader, std::chrono::seconds(10)));
    // The page takes the next service command once the first one's job has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog().IsWorkerRunning(MouseUpdatePage::kUpdateWorker); },
                                kPatienceMs));
    platform::SendCommand(&page(), MouseUpdatePage::IDC_UPD_APROM);
    EXPECT_TRUE(mouse.waitForMode(Mode::Application, std::chrono::seconds(10)));
}

// OPENENABLE re-reads the mouse as after its return: with the Superspeed tab up, the stopped
// DPI-stage poll starts again and shows the mouse's stage.
TEST_F(MouseFirmwareTest, TheMouseBackRestartsTheDpiStagePoll) {
    devsim::Device& mouse = plug(kHarvex.product);
    open(kHarvex);
    const auto readsAbove = [&](int reads) {
        return QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return dialog().ReadsDone() > reads;
            },
            kPatienceMs);
    };
    ASSERT_TRUE(readsAbove(0));
    // The tab's own read starts the poll; stopped after it.
    const int reads = dialog().ReadsDone();
    click(dialog().Params().commands.tabSuperspeed);
    MouseSuperspeedPage& superspeed = *dialog().SuperspeedPage();
    ASSERT_TRUE(readsAbove(reads));
    dialog().KillTimer(MouseModelDlg::IDT_DPI_STATE);
    hubtest::settle();
    const DWORD next = superspeed.ShownStage() == 3 ? 1 : 3;
    mouse.setRegister(MOUSEREG_DPI_STAGE, next);
    platform::SendCommand(&page(), MouseUpdatePage::IDC_UPD_OPENENABLE);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return superspeed.ShownStage() == next;
        },
        kPatienceMs));
    EXPECT_TRUE(page().Button(MouseUpdatePage::IDC_UPD_OPEN)->isEnabled());
}

struct ReadBackCase {
    const char* name;
    BYTE checkedSeed; // the body of the file given to CHECK; 0: the written one
    MouseReadBack expected;
};

class MouseReadBackCheck : public MouseFirmwareTest, public ::testing::WithParamInterface<ReadBackCase> {};

// CHECK holds the flashed mouse in its boot loader, compares its flash with the chosen file
// and sends it back into its application.
TEST_P(MouseReadBackCheck, ComparesTheFlashWithTheFile) {
    devsim::Device& mouse = plug(kHarvex.product);
    open(kHarvex);
    showUpdateTab();
    ASSERT_TRUE(openAndWait(writeSuf(QStringLiteral("h.suf"), sufFor(body(), PID_HARVEX))));
    ASSERT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    const std::vector<BYTE> checked =
        GetParam().checkedSeed ? firmwaretest::pattern(kBodySize, GetParam().checkedSeed) : body();
    prompts->expectFileDialog(writeSuf(QStringLiteral("c.suf"), sufFor(checked, PID_HARVEX)));
    platform::SendCommand(&page(), MouseUpdatePage::IDC_UPD_CHECK);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return page().ChecksEnded() == 1;
        },
        kPatienceMs));
    EXPECT_EQ(page().LastCheck(), GetParam().expected);
    EXPECT_TRUE(mouse.waitForMode(Mode::Application, std::chrono::seconds(10)));
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, kBodySize), body());
}

INSTANTIATE_TEST_SUITE_P(Files, MouseReadBackCheck,
                         ::testing::Values(ReadBackCase{"SameBody", 0, MouseReadBack::Matches},
                                           ReadBackCase{"OtherBody", 77, MouseReadBack::Differs}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace mousefwtest
