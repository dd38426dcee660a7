// A mouse's firmware write from its Update page that the program's end cuts short.
#include "device/firmware_update_note.h"
#include "device/firmware_update_target.h"
#include "e2e/mouse_firmware/mouse_firmware_fixture.h"

namespace mousefwtest {
namespace {

using devsim::Mode;

constexpr std::size_t kBodySize = 5000;

int apromPiecesSent(const std::vector<mousetest::Sent>& packets) {
    return static_cast<int>(std::count_if(packets.begin(), packets.end(), [](const mousetest::Sent& packet) {
        return packet.code == HIDCMD_WRITE && packet.rest[1] == REGION_APROM;
    }));
}

// The program ends while the mouse's boot loader takes the firmware: the next start names the
// mouse that waits there and opens nothing, and the mouse's page then finishes the update.
TEST_F(MouseFirmwareTest, AWriteCutByTheProgramsEndNamesTheMouseAtTheNextStart) {
    prompts->allowMessages();
    devsim::Device& mouse = plug(kHarvex.product);
    const std::vector<BYTE> body = firmwaretest::pattern(kBodySize, 5);
    const QString file = writeSuf(QStringLiteral("h.suf"), sufFor(body, PID_HARVEX));
    open(kHarvex);
    showUpdateTab();
    prompts->expectFileDialog(file);
    page().Button(MouseUpdatePage::IDC_UPD_OPEN)->click();
    // Slow pieces in the boot loader leave time to end the program in the middle of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse.mode() == Mode::BootLoader; }, kPatienceMs));
    mouse.setFaults({.replyDelay = std::chrono::milliseconds(20)});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return apromPiecesSent(sent()) >= 3;
        },
        kPatienceMs));
    // The boot loader hangs on the next piece, and the program ends.
    mouse.setFaults({.noReply = true});
    EXPECT_EQ(notedFirmwareUpdate(), std::optional<int>(UPDKIND_HARVEX));
    stopHub();
    ASSERT_EQ(mouse.mode(), Mode::BootLoader);
    EXPECT_EQ(notedFirmwareUpdate(), std::optional<int>(UPDKIND_HARVEX));

    mouse.setFaults({});
    const qsizetype toldBefore = prompts->texts().size();
    startHub();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return prompts->texts().size() > toldBefore;
        },
        kPatienceMs));
    EXPECT_THAT(prompts->texts().mid(toldBefore),
                testing::ElementsAre(QStringLiteral(
                    "The firmware update of the Harvex did not finish: the Harvex waits in its boot loader "
                    "(0x060B:0x2320). Open the Harvex page to finish the update.")));
    EXPECT_THAT(createdPages(), testing::IsEmpty());
    stopHub();

    // Through its page, as any mouse found in its boot loader.
    ASSERT_TRUE(openFromBootLoader(mouse, kHarvex));
    ASSERT_TRUE(openAndWait(file));
    EXPECT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, kBodySize), body);
    EXPECT_EQ(mouse.mode(), Mode::Application);
    EXPECT_FALSE(notedFirmwareUpdate());
}

} // namespace
} // namespace mousefwtest
