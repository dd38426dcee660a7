#include "keypad_fixture.h"
#include "keypads/keypad_menu_commands.h"

namespace keypadtest {
namespace {

using testing::HasSubstr;

class KeypadDeviceTest : public KeypadPageTest, public testing::WithParamInterface<KeypadCase> {};

TEST_P(KeypadDeviceTest, UnplugShowsDisconnectedAndReplugReadsAgain) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    KeypadPage& keypad = open(kind);
    ASSERT_TRUE(waitForWrites(1));
    const int loads = keypad.LoadCount();

    device.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keypad.StatusText() == "DISCONNECTED!"; }, kPatienceMs));
    device.plugIn();
    ASSERT_TRUE(waitForLoads(loads + 1));
    EXPECT_EQ(keypad.StatusText(), "FW Ver 1.00");
    // The map written before is read back: no repair this time.
    EXPECT_FALSE(keypad.LoadFailed());
    EXPECT_EQ(keypad.WriteCount(), 1);
}

// A keypad that does not answer its reads is never erased, and is read once it answers.
TEST_P(KeypadDeviceTest, SilentReadChangesNothingAndIsRetried) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    const auto image = keyMap(kind, {{2, functionTarget(KeypadFunction::Web)}});
    device.writeFlash(REGION_DATAFLASH, keypadModel(kind).layerAddresses[0], image);
    devsim::Faults faults;
    faults.noReply = true;
    faults.noReplyCode = HIDCMD_READ;
    device.setFaults(faults);

    KeypadPage& keypad = open(kind, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bench.sent(HIDCMD_READ).size() >= 2; }, kPatienceMs));
    QTest::qWait(300);
    EXPECT_EQ(keypad.LoadCount(), 0);
    EXPECT_TRUE(bench.sent(HIDCMD_ERASE).empty());
    EXPECT_TRUE(bench.sent(HIDCMD_WRITE).empty());
    EXPECT_EQ(flash(device, keypadModel(kind).layerAddresses[0]), bytes(image));
    // Until the map is read, a key edit would write a map made from nothing.
    keypad.OnKeyButton(0);
    EXPECT_EQ(keypad.FunctionMenu(), nullptr);

    device.setFaults({});
    ASSERT_TRUE(waitForLoads(1));
    EXPECT_EQ(keypad.WorkingBlock().encode(), image);
    EXPECT_EQ(keypad.KeyButton(2)->Look().overlayId, 258u);
    EXPECT_TRUE(bench.sent(HIDCMD_ERASE).empty());
}

// A write that fails at its tenth piece sends no finish, puts the page's copy of the
// device's map back and tells the user; OK then still offers to apply.
TEST_P(KeypadDeviceTest, WriteFailingAtPieceTenCommitsNothing) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    KeypadPage& keypad = open(kind);
    ASSERT_TRUE(waitForWrites(1));
    const KeypadReprogramBlock before = keypad.DeviceBlock();
    bench.simulator().clearTranscript();

    devsim::Faults faults;
    faults.refuseWritePiece = 10;
    faults.refuseWritePieceCount = 0;
    device.setFaults(faults);
    prompts->expectMessage(QStringLiteral("piece 10/"));
    chooseFromMenu(0, ID_KEYPAD_MUTE);
    ASSERT_TRUE(waitForWrites(2));
    EXPECT_FALSE(keypad.LastWriteOk());
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_TRUE(bench.sent(HIDCMD_APPLY).empty());
    EXPECT_EQ(keypad.DeviceBlock(), before);
    EXPECT_NE(keypad.WorkingBlock(), before);

    // OK asks; Yes tries again, fails again at the same piece, and the page stays.
    device.setFaults(faults);
    prompts->expectMessage(QStringLiteral("Do you want to apply?"), platform::PromptAnswer::Yes);
    prompts->expectMessage(QStringLiteral("piece 10/"));
    platform::SendCommand(&keypad, IDOK);
    ASSERT_TRUE(waitForWrites(3));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(hub.count(ID_TRAY_EXIT), 0);
    EXPECT_TRUE(keypad.isVisible());
    EXPECT_TRUE(bench.sent(HIDCMD_APPLY).empty());
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeypadDeviceTest, testing::ValuesIn(kBothKeypads),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace keypadtest

namespace keypadtest {
namespace {

struct DamagedMap {
    const char* name;
    KeypadKind kind;
    KeypadKind magicOf; // whose magic the map on the keypad carries
    WORD count;
};

class DamagedMapTest : public KeypadPageTest, public testing::WithParamInterface<DamagedMap> {};

// Only a complete read of a foreign or damaged map is mended: the keypad gets an empty map
// of its own, and no key shows anything of the damaged one.
TEST_P(DamagedMapTest, CompleteReadOfADamagedMapIsMended) {
    const DamagedMap& damaged = GetParam();
    devsim::Device& device = plug(damaged.kind);
    KeypadReprogramBlock block =
        KeypadReprogramBlock::decode(keyMap(damaged.magicOf, {{0, functionTarget(KeypadFunction::Mute)},
                                                              {1, functionTarget(KeypadFunction::Web)}}));
    block.Count = damaged.count;
    const DWORD address = keypadModel(damaged.kind).layerAddresses[0];
    device.writeFlash(REGION_DATAFLASH, address, block.encode());

    KeypadPage& keypad = open(damaged.kind);
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(keypad.KeyButton(0)->Look().overlayId, 0u);
    EXPECT_EQ(flash(device, address), bytes(keyMap(damaged.kind, {})));
}

INSTANTIATE_TEST_SUITE_P(
    Keypads, DamagedMapTest,
    testing::Values(DamagedMap{"BleNumPadCount23", KeypadKind::BleNumPad, KeypadKind::BleNumPad, 23},
                    DamagedMap{"NumPadCount23", KeypadKind::NumPad, KeypadKind::NumPad, 23},
                    DamagedMap{"BleNumPadMapOnNumPad", KeypadKind::NumPad, KeypadKind::BleNumPad, 2},
                    DamagedMap{"NumPadMapOnBleNumPad", KeypadKind::BleNumPad, KeypadKind::NumPad, 2}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace keypadtest
