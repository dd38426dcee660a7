/*
 * Drives the NumPad keypad page against a simulated device to check its two key-map layers. Each
 * test plugs the device, opens the page and then waits on the fixture's write and load counters.
 * Those counters are running totals, so each wait names the total reached so far, not a step.
 * Edits are read back from the simulated flash at the two layer addresses and compared with maps
 * built by keyMap. The last case withholds the reply to the layer query and checks that nothing is
 * read or erased until a later poll gets an answer.
 */
#include "keypad_fixture.h"
#include "keypads/keypad_menu_commands.h"

namespace keypadtest {
namespace {

constexpr DWORD kLayer1 = 0x1E800;
constexpr DWORD kLayer2 = 0x1F000;
constexpr KeypadKind kNumPad = KeypadKind::NumPad;

TEST_F(KeypadPageTest, NumPadEditsTheActiveLayerAndChangeLayerWritesBoth) {
    devsim::Device& device = plug(kNumPad);
    KeypadPage& numPad = open(kNumPad);
    // Opening makes one write before the page is ready; every later wait counts on from this
    // total.
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(numPad.ActiveLayer(), 0);
    EXPECT_TRUE(numPad.PageButton(KeypadPage::IDC_LAYER1)->Look().checkedLook);
    EXPECT_FALSE(numPad.PageButton(KeypadPage::IDC_LAYER1)->isEnabled());

    // The LED shows the layer: the keypad is told at once, the key maps stay as they are.
    platform::SendCommand(&numPad, KeypadPage::IDC_LAYER_LED);
    // SendCommand only starts the command, so the device's LED mode is polled for up to
    // kPatienceMs until it arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.ledMode() == 1; }, kPatienceMs));
    EXPECT_FALSE(numPad.PageButton(KeypadPage::IDC_LAYER_LED)->isEnabled());
    EXPECT_TRUE(numPad.PageButton(KeypadPage::IDC_NUMLOCK_LED)->isEnabled());

    // An edit in layer 1 goes to 0x1E800 only.
    chooseFromMenu(5, ID_KEYPAD_MUTE);
    ASSERT_TRUE(waitForWrites(2));
    const auto layer1 = keyMap(kNumPad, {{5, functionTarget(KeypadFunction::Mute)}});
    EXPECT_EQ(flash(device, kLayer1), bytes(layer1));

    // Layer 2: the keypad switches, and its (erased) map is read and repaired.
    const int loads = numPad.LoadCount();
    platform::SendCommand(&numPad, KeypadPage::IDC_LAYER2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.layer() == 1; }, kPatienceMs));
    ASSERT_TRUE(waitForLoads(loads + 1));
    // Write 3 is the repair of the layer 2 map read after the switch, so the edit below becomes
    // write 4.
    ASSERT_TRUE(waitForWrites(3));
    EXPECT_EQ(numPad.ActiveLayer(), 1);
    EXPECT_FALSE(numPad.PageButton(KeypadPage::IDC_LAYER2)->isEnabled());
    EXPECT_TRUE(numPad.PageButton(KeypadPage::IDC_LAYER1)->isEnabled());

    chooseFromMenu(3, ID_KEYPAD_VOLUME_UP);
    ASSERT_TRUE(waitForWrites(4));
    const auto layer2 = keyMap(kNumPad, {{3, functionTarget(KeypadFunction::VolumeUp)}});
    EXPECT_EQ(flash(device, kLayer2), bytes(layer2));
    // The layer 2 edit must leave the layer 1 map as it was.
    EXPECT_EQ(flash(device, kLayer1), bytes(layer1));

    // CHANGE LAYER: one write of both layers, byte for byte, with one finish.
    bench.simulator().clearTranscript();
    chooseFromMenu(1, ID_KEYPAD_CHANGE_LAYER);
    ASSERT_TRUE(waitForWrites(5));
    // A value-initialised target with two bytes set, expected on key 1 in both layers.
    KeypadTarget changeLayer{};
    changeLayer[11] = 0x40;
    changeLayer[10] = 0x01;
    EXPECT_EQ(flash(device, kLayer1),
              bytes(keyMap(kNumPad, {{5, functionTarget(KeypadFunction::Mute)}, {1, changeLayer}})));
    EXPECT_EQ(flash(device, kLayer2),
              bytes(keyMap(kNumPad, {{3, functionTarget(KeypadFunction::VolumeUp)}, {1, changeLayer}})));
    // Two erases, one for each layer address, while a single apply closes the whole write.
    EXPECT_EQ(bench.sent(HIDCMD_ERASE).size(), 2u);
    EXPECT_EQ(bench.sent(HIDCMD_APPLY).size(), 1u);
    EXPECT_EQ(numPad.KeyButton(1)->Look().lowerText, "Layer");
    EXPECT_TRUE(device.protocolErrors().empty());
    EXPECT_TRUE(bench.simulator().errors().empty());
}

TEST_F(KeypadPageTest, NumPadLedButtonsShowTheModeOnLayerTwoAsOnLayerOne) {
    devsim::Device& device = plug(kNumPad);
    // Set before opening so the page's first read finds layer index 1 and LED mode 1.
    device.setLayer(1);
    device.setLedMode(1);
    KeypadPage& numPad = open(kNumPad);
    ASSERT_TRUE(waitForWrites(1));
    ASSERT_EQ(numPad.ActiveLayer(), 1);
    // Checks that the chosen button looks checked and is disabled, and that the other is unchecked
    // and enabled; the ids are streamed into any failure message.
    const auto shows = [&](UINT chosen, UINT other) {
        CGdipButton* on = numPad.PageButton(chosen);
        CGdipButton* off = numPad.PageButton(other);
        EXPECT_TRUE(on->Look().checkedLook) << chosen;
        EXPECT_FALSE(on->isEnabled()) << chosen;
        EXPECT_FALSE(off->Look().checkedLook) << other;
        EXPECT_TRUE(off->isEnabled()) << other;
    };
    // Read with layer 2 active, the buttons show the keypad's mode.
    shows(KeypadPage::IDC_LAYER_LED, KeypadPage::IDC_NUMLOCK_LED);
    platform::SendCommand(&numPad, KeypadPage::IDC_NUMLOCK_LED);
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.ledMode() == 0; }, kPatienceMs));
    // The device takes the mode before it answers; the next click waits for the answer.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !numPad.IsWorkerRunning(KeypadPage::kCommandWorker); }, kPatienceMs));
    shows(KeypadPage::IDC_NUMLOCK_LED, KeypadPage::IDC_LAYER_LED);
    platform::SendCommand(&numPad, KeypadPage::IDC_LAYER_LED);
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.ledMode() == 1; }, kPatienceMs));
    shows(KeypadPage::IDC_LAYER_LED, KeypadPage::IDC_NUMLOCK_LED);
    // Switching the LED mode twice leaves the device on layer index 1.
    EXPECT_EQ(device.layer(), 1);
}

TEST_F(KeypadPageTest, NumPadWithoutAnAnswerToTheLayerQueryLoadsNothing) {
    devsim::Device& device = plug(kNumPad);
    devsim::Faults faults;
    faults.noReply = true;
    faults.noReplyCode = HIDCMD_GET_LAYER;
    device.setFaults(faults);
    KeypadPage& numPad = open(kNumPad, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bench.sent(HIDCMD_GET_LAYER).empty(); }, kPatienceMs));
    // A fixed 300 ms gives the page time to load or erase if it went on without the answer; the
    // counts below must still be zero.
    QTest::qWait(300);
    EXPECT_EQ(numPad.LoadCount(), 0);
    // ActiveLayer is an optional and stays empty until a layer answer arrives.
    EXPECT_FALSE(numPad.ActiveLayer().has_value());
    EXPECT_TRUE(bench.sent(HIDCMD_ERASE).empty());

    // The next poll tries again.
    device.setFaults({});
    // With the faults cleared, the page's next query is answered, which starts the first load and
    // reports layer index 0.
    EXPECT_TRUE(waitForLoads(1));
    EXPECT_EQ(numPad.ActiveLayer(), 0);
}

} // namespace
} // namespace keypadtest
