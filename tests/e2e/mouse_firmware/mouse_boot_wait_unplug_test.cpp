// A mouse's update cut between its boot loader's arrival and the write.
#include "e2e/mouse_firmware/mouse_firmware_fixture.h"
#include "platform/clock.h"

namespace mousefwtest {
namespace {

using devsim::Mode;

constexpr std::size_t kBodySize = 3000;

// Pauses at their real length while it lives; the test clock's again after.
struct RealTime {
    RealTime() { platform::Clock::setScaleForTesting(1.0); }
    ~RealTime() { platform::Clock::setScaleForTesting(kTestClockScale); }
    RealTime(const RealTime&) = delete;
    RealTime& operator=(const RealTime&) = delete;
    static constexpr double kTestClockScale = 0.05;
};

// Unplugged while the page waits to write (no boot-loader image installed, so that note
// shows): no reset reaches it, so the text says it waits in its boot loader, not that it was
// sent back; plugged in again it is there, and Update finishes the update.
TEST_F(MouseFirmwareTest, UnpluggedBeforeTheWriteTheMouseIsToldToWaitInItsBootLoader) {
    devsim::Device& mouse = plug(kHarvex.product);
    const std::vector<BYTE> body = firmwaretest::pattern(kBodySize, 9);
    const QString file = writeSuf(QStringLiteral("h.suf"), sufFor(body, PID_HARVEX));
    open(kHarvex);
    showUpdateTab();
    const int before = page().UpdatesEnded();
    {
        // The pause before the write at its own length: on a loaded machine the test clock's
        // may pass between two looks.
        const RealTime pauses;
        prompts->expectFileDialog(file);
        page().Button(MouseUpdatePage::IDC_UPD_OPEN)->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return page().IsWaitingToFlash();
            },
            kPatienceMs));
    }
    EXPECT_TRUE(popup().Message().contains(QStringLiteral("is not installed")))
        << popup().Message().toStdString();
    // No event runs between the check and the unplug: the write has not begun.
    mouse.unplug();
    ASSERT_TRUE(waitEnded(before));
    EXPECT_FALSE(page().LastUpdateSucceeded());
    const QString told = popup().Message();
    EXPECT_TRUE(told.contains(QStringLiteral("waits in its boot loader"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Update finishes the update"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("sent back"))) << told.toStdString();
    EXPECT_TRUE(popup().isVisible());
    EXPECT_EQ(count(sentCodes(), HIDCMD_WRITE), 0);

    mouse.plugIn();
    ASSERT_TRUE(mouse.waitForMode(Mode::BootLoader, std::chrono::seconds(5)));
    QAbstractButton* update = page().Button(MouseUpdatePage::IDC_UPD_UPDATE);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return update->isVisible() && update->isEnabled();
        },
        kPatienceMs));
    const int retried = page().UpdatesEnded();
    update->click();
    ASSERT_TRUE(waitEnded(retried));
    EXPECT_TRUE(page().LastUpdateSucceeded()) << popup().Message().toStdString();
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0, kBodySize), body);
    EXPECT_EQ(mouse.mode(), Mode::Application);
}

} // namespace
} // namespace mousefwtest
