// A Zephyk without a serial number: a write whose finishing command went unanswered ends with
// the next whole write of the map, so a later repair writes the last whole map, never an
// older one.
#include "e2e/keyboards/keyboard_page_fixture.h"

namespace kbtest {
namespace {

constexpr UINT kPickerC = 1049;

TEST_F(KeyboardPageTest, AnUnansweredApplyAfterAllPiecesLeavesALaterRepairItsLastWholeMap) {
    devsim::Device& device = bench.simulator().addUnpluggedDevice(devsim::Product::Zephyk);
    device.setSerialNumber({});
    device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, blockOf({record(1, false, {{5, 0x02}})}).encode());
    device.plugIn();
    DeviceWatcher::Instance().Poll();
    openPage();
    ASSERT_TRUE(waitLoaded());

    // Every piece arrives; the keyboard never answers the finishing command.
    devsim::Faults faults;
    faults.noReply = true;
    faults.noReplyCode = HIDCMD_APPLY;
    device.setFaults(faults);
    pickFor(64, {kPickerC});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().KeyMapWritesEnded() == 1 && !page().IsApplying(); },
                                kPatienceMs));
    ASSERT_FALSE(page().LastKeyMapWriteOk());

    // The next edit goes through whole.
    device.setFaults({});
    pickFor(65, {kPickerC});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().KeyMapWritesEnded() == 2 && !page().IsApplying(); },
                                kPatienceMs));
    ASSERT_TRUE(page().LastKeyMapWriteOk());
    const FullReprogramImage lastWhole = flashBlock(device);

    // In another run an edit is cut on its way; the run after finds the map cut and offers
    // the last whole one.
    closePage();
    openPage();
    ASSERT_TRUE(waitLoaded());
    faults = {};
    faults.disconnectAfterReports = 40;
    device.setFaults(faults);
    pickFor(66, {kPickerC});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.present(); }, kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page().IsApplying(); }, kPatienceMs));
    closePage();

    prompts->answerWhenever(QStringLiteral("Write the key map shown here"), platform::PromptAnswer::Yes);
    device.setFaults({});
    device.plugIn();
    DeviceWatcher::Instance().Poll();
    openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().FoundCutKeyMap(); }, kPatienceMs));
    EXPECT_EQ(page().WorkBlock().encode(), lastWhole);
    // Another run's write: what is offered is the last map known whole, and the question says so.
    const QStringList asked = prompts->texts().filter(QStringLiteral("Write the key map shown here"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(
        asked.front().endsWith(QStringLiteral("It is the last one this program knew whole for a keyboard "
                                              "of this model, which may be another keyboard.")))
        << asked.front().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return flashBlock(device) == lastWhole; }, kPatienceMs));
}

} // namespace
} // namespace kbtest
