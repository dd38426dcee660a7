/*
 * Checks the Jostrel mouse window against the simulated device. Opening must read the profile
 * table without any erase, write or commit, and a DPI edit must produce one fixed sequence of
 * commands, leaving the new value in slot 0. The boot-loader probe must tell the Jostrel's own
 * boot loader from another model's. The first two cases run for both layouts, the plain row and
 * the one returned by vendorOnMi02.
 */
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/ui/mouse_superspeed_page.h"

#include <QLineEdit>

namespace mousetest {
namespace {

using ::testing::ElementsAreArray;

// The simulated product, model, hub command and hub page index that open the Jostrel from the hub.
constexpr MouseRow kJostrel{devsim::Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL,
                            PAGE_INDEX_JOSTREL};

// Each layout of the Jostrel's collections.
class JostrelLayouts : public MouseTest, public ::testing::WithParamInterface<MouseRow> {};

TEST_P(JostrelLayouts, TheJostrelOpensFromTheHubAndReadsItsTableWithoutWriting) {
    devsim::Device& mouse = plug(GetParam());
    mouse.setFirmwareVersion(0x010203);
    mouse.setRegister(MOUSEREG_PROFILE, 3);
    // Taken before opening so the window's copy of the table can be compared with what the device
    // held.
    const ProfileTable before = tableOf(mouse);
    MouseModelDlg& window = open(GetParam());
    EXPECT_EQ(window.objectName(), QStringLiteral("CJostrelDlg"));
    EXPECT_TRUE(window.IsConnected());
    EXPECT_EQ(window.FirmwareVersion(), 0x010203u);
    EXPECT_EQ(window.ActiveProfile(), 3);
    EXPECT_EQ(window.Tag(), 0x1C6CC803u);
    ASSERT_TRUE(window.TableImage().has_value());
    EXPECT_EQ(*window.TableImage(), before);
    // The window's tag is the one stored in slot record 0.
    EXPECT_EQ(before.slotRecords[0].tag, window.Tag());
    ASSERT_TRUE(waitIdle());
    const std::vector<BYTE> codes = sentCodes();
    // Opening must send no erase, no write and no commit.
    for (const BYTE writing : {HIDCMD_ERASE, HIDCMD_WRITE, HIDCMD_MOUSE_COMMIT})
        EXPECT_EQ(count(codes, writing), 0) << int(writing);
    EXPECT_TRUE(mouse.protocolErrors().empty());
}

// Prepare, table read, working slot, erase, the whole table, commit, active profile again.
TEST_P(JostrelLayouts, TheJostrelAppliesADpiEditInItsSequence) {
    devsim::Device& mouse = plug(GetParam());
    mouse.setRegister(MOUSEREG_PROFILE, 2);
    MouseModelDlg& window = open(GetParam());
    showTab(window.Params().commands.tabSuperspeed);
    // Cleared after opening so the transcript holds only the edit's traffic.
    bus.simulator().clearTranscript();

    QLineEdit* edit = window.SuperspeedPage()->DpiEdit(false, 1);
    edit->setText(QStringLiteral("1500"));
    // Return commits the edited value and starts the write.
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitForWrites(1));

    std::vector<BYTE> expected{HIDCMD_SET_REG};
    // flashPieceCount gives the number of packets the table size needs, so the read and the write
    // use the same count.
    expected.insert(expected.end(), flashPieceCount(PROFILE_TABLE_SIZE), HIDCMD_READ);
    expected.push_back(HIDCMD_SET_REG);
    expected.push_back(HIDCMD_ERASE);
    expected.insert(expected.end(), flashPieceCount(PROFILE_TABLE_SIZE), HIDCMD_WRITE);
    expected.push_back(HIDCMD_SET_REG); // the working slot again, for the commit
    expected.push_back(HIDCMD_MOUSE_COMMIT);
    expected.push_back(HIDCMD_SET_REG);
    EXPECT_THAT(sentCodes(), ElementsAreArray(expected));
    const std::vector<Sent> packets = sent();
    ASSERT_EQ(packets.size(), expected.size());
    // The first set goes to register 1F, and the last one restores the profile register to 2, the
    // profile set before opening.
    EXPECT_EQ(packets.front().rest[0], MOUSEREG_1F);
    EXPECT_EQ(packets.back().rest[0], MOUSEREG_PROFILE);
    EXPECT_EQ(packets.back().rest[2], 2);

    const ProfileTable after = tableOf(mouse);
    EXPECT_EQ(after.slotRecords[0].tag, window.Tag());
    EXPECT_EQ(after.slotRecords[0].settings.DpiX[1], 1500u);
    // The device's whole slot 0 settings match what the window holds.
    EXPECT_EQ(after.slotRecords[0].settings, window.DeviceSettings());
    EXPECT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 2u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, JostrelLayouts, ::testing::Values(kJostrel, vendorOnMi02(kJostrel)));

// The boot loader serves the whole family: the owner id in the table tells whose it is.
TEST_F(MouseTest, TheJostrelKnowsItsOwnBootLoader) {
    devsim::Device& mouse = plug(devsim::Product::Jostrel);
    // Waits up to 5 seconds for the simulated device to show up in boot-loader mode before the hub
    // starts.
    mouse.setMode(devsim::Mode::BootLoader);
    ASSERT_TRUE(mouse.waitForMode(devsim::Mode::BootLoader, std::chrono::seconds(5)));
    startHub();
    post(IDC_HUB_JOSTREL);
    auto* window = pageSlotAs<MouseModelDlg>(PAGE_INDEX_JOSTREL);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // settle runs pending hub work on each poll; the wait ends once the probe worker has
            // stopped.
            hubtest::settle();
            return !window->IsWorkerRunning(MouseModelDlg::kProbeWorker);
        },
        kPatienceMs));
    EXPECT_TRUE(window->IsBootloaderForModel());
}

TEST_F(MouseTest, AnotherModelsBootLoaderIsNotTheJostrels) {
    devsim::Device& mouse = plug(devsim::Product::Harvex);
    mouse.setMode(devsim::Mode::BootLoader);
    ASSERT_TRUE(mouse.waitForMode(devsim::Mode::BootLoader, std::chrono::seconds(5)));
    startHub();
    post(IDC_HUB_JOSTREL);
    auto* window = pageSlotAs<MouseModelDlg>(PAGE_INDEX_JOSTREL);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return !window->IsWorkerRunning(MouseModelDlg::kProbeWorker);
        },
        kPatienceMs));
    // A Harvex in boot-loader mode answers the same probe, but its owner id is not the Jostrel's.
    EXPECT_FALSE(window->IsBootloaderForModel());
}

} // namespace
} // namespace mousetest
