// A NumPad without a serial number: a write record ends once its layer is known whole, so a
// later repair writes the last whole layer, never an older one.
#include "keypad_fixture.h"
#include "keypads/keypad_menu_commands.h"

namespace keypadtest {
namespace {

constexpr KeypadKind kNumPad = KeypadKind::NumPad;

TEST_F(KeypadPageTest, AChangeLayerCutInTheSecondLayerLeavesTheFirstLayersLaterRepairItsLastWholeMap) {
    const DWORD layer1 = keypadModel(kNumPad).layerAddresses[0];
    const DWORD layer2 = keypadModel(kNumPad).layerAddresses[1];
    devsim::Device& device = bench.simulator().addUnpluggedDevice(productOf(kNumPad));
    device.setSerialNumber({});
    device.writeFlash(REGION_DATAFLASH, layer1, keyMap(kNumPad, {{5, functionTarget(KeypadFunction::Mute)}}));
    device.writeFlash(REGION_DATAFLASH, layer2,
                      keyMap(kNumPad, {{3, functionTarget(KeypadFunction::VolumeUp)}}));
    const auto replug = [&] {
        device.setFaults({});
        device.plugIn();
        DeviceWatcher::Instance().Poll();
    };
    replug();
    prompts->allowMessages();
    prompts->answerWhenever(QStringLiteral("may be another keypad"), platform::PromptAnswer::Yes);
    open(kNumPad);

    // CHANGE LAYER: layer 1 (the erase and 17 pieces) arrives whole, layer 2 is cut after its
    // erase and 5 pieces. Back, layer 2 is repaired with both layers.
    devsim::Faults faults;
    faults.disconnectAfterReports = 24;
    device.setFaults(faults);
    chooseFromMenu(1, ID_KEYPAD_CHANGE_LAYER);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.present(); }, kPatienceMs));
    ASSERT_TRUE(IsCutKeyMapBlock(flash(device, layer2), keypadKeyMapLayout(kNumPad)));
    const std::vector<BYTE> changed = flash(device, layer1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, kPatienceMs));
    replug();
    ASSERT_TRUE(waitForLoads(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.finishCount() == 1 && settled(); }, kPatienceMs));
    ASSERT_FALSE(IsCutKeyMapBlock(flash(device, layer2), keypadKeyMapLayout(kNumPad)));
    ASSERT_EQ(flash(device, layer1), changed);

    // A whole edit of layer 1, then, in another run, an edit of it cut on its way.
    const int writes = page().WriteCount();
    chooseFromMenu(7, ID_KEYPAD_MUTE);
    ASSERT_TRUE(waitForWrites(writes + 1));
    ASSERT_TRUE(page().LastWriteOk());
    const std::vector<BYTE> lastWhole = flash(device, layer1);
    ASSERT_NE(lastWhole, changed);
    closePage();
    open(kNumPad);
    faults.disconnectAfterReports = 10;
    device.setFaults(faults);
    chooseFromMenu(8, ID_KEYPAD_MUTE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.present(); }, kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, kPatienceMs));
    closePage();

    // The next run finds layer 1 cut and offers its last whole map.
    replug();
    open(kNumPad, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().FoundCutKeyMap(); }, kPatienceMs));
    EXPECT_EQ(bytes(page().WorkingBlock().encode()), lastWhole);
    EXPECT_TRUE(QTest::qWaitFor([&] { return flash(device, layer1) == lastWhole; }, kPatienceMs));
    // The question names what it offers: the first time the write of that session, at last
    // the map known whole before another run's write.
    const QStringList asked = prompts->texts().filter(QStringLiteral("may be another keypad"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(
        asked.front().contains(QStringLiteral("is the one this program was writing, in this session")))
        << asked.front().toStdString();
    EXPECT_TRUE(asked.back().contains(
        QStringLiteral("The key map shown here is the last one this program knew whole for a keypad of this "
                       "model, which may be another keypad.")))
        << asked.back().toStdString();
}

} // namespace
} // namespace keypadtest
