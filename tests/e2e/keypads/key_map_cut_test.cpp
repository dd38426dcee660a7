// A keypad write that is cut short is found at the next load and replaced.
#include "keypad_fixture.h"
#include "keypads/keypad_menu_commands.h"

namespace keypadtest {
namespace {

class KeyMapCutTest : public KeypadPageTest, public testing::WithParamInterface<KeypadCase> {};

TEST_P(KeyMapCutTest, AWriteCutAtPiece10IsFoundDamagedAndTheMapItWasWritingIsWrittenAgain) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    const DWORD address = keypadModel(kind).layerAddresses[0];
    std::vector<std::pair<std::size_t, KeypadTarget>> records;
    for (std::size_t key = 1; key < 16; ++key)
        records.emplace_back(key, functionTarget(KeypadFunction::VolumeUp));
    KeypadReprogramBlock stored = emptyKeypadBlock(kind);
    for (const auto& [key, target] : records)
        AddOrReplaceRecord(stored, stored.Count, makeKeypadRecord(key, target, kind).Entry(),
                           keypadRecordLayout(kind));
    device.writeFlash(REGION_DATAFLASH, address, stored.encode());
    prompts->allowMessages();
    KeypadPage& keypad = open(kind);
    ASSERT_FALSE(keypad.LoadFailed());

    // The erase and 9 pieces arrive; the keypad goes away before piece 10.
    devsim::Faults faults;
    faults.disconnectAfterReports = 10;
    device.setFaults(faults);
    chooseFromMenu(0, ID_KEYPAD_VOLUME_UP);
    const KeypadReprogramBlock writing = keypad.WorkingBlock();
    ASSERT_EQ(writing.Count, stored.Count + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.present(); }, kPatienceMs));
    EXPECT_EQ(device.finishCount(), 0u);
    const std::vector<BYTE> cut = flash(device, address);
    EXPECT_TRUE(IsCutKeyMapBlock(cut, keypadKeyMapLayout(kind)));

    // A keypad without a serial number may be another one of its model: the page asks first.
    prompts->answerWhenever(QStringLiteral("may be another keypad"), platform::PromptAnswer::Yes);
    device.setFaults({});
    device.plugIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keypad.FoundCutKeyMap(); }, kPatienceMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return prompts->texts().join(QLatin1Char('\n')).contains(QStringLiteral("damaged")); },
        kPatienceMs));
    // Never taken as the keypad's map, nor replaced by an empty one: the page writes again
    // what the cut write was writing.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return flash(device, address) == bytes(writing.encode()); }, kPatienceMs));
    // The cut write and the page's own one.
    ASSERT_TRUE(waitForWrites(2));
    EXPECT_EQ(device.finishCount(), 1u);
    EXPECT_EQ(keypad.DeviceBlock(), writing);
    // What is offered is the write of this session, and the question says so.
    const QStringList asked = prompts->texts().filter(QStringLiteral("may be another keypad"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(
        asked.front().contains(QStringLiteral("The key map shown here is the one this program was "
                                              "writing, in this session, to a keypad of this model, "
                                              "which may be another keypad; that write did not finish.")))
        << asked.front().toStdString();
}

// A layer cut before the program ever read or wrote it whole has nothing to be rebuilt from:
// the page writes the empty map in its place.
TEST_P(KeyMapCutTest, ACutLayerWithoutAKeptMapGetsTheEmptyMap) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    const DWORD address = keypadModel(kind).layerAddresses[0];
    KeypadBlockImage cut = keyMap(kind, {{1, functionTarget(KeypadFunction::VolumeUp)}});
    std::fill_n(cut.begin(), FLASH_PIECE_MAX, 0xFF);
    device.writeFlash(REGION_DATAFLASH, address, cut);
    prompts->allowMessages();
    KeypadPage& keypad = open(kind);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keypad.FoundCutKeyMap(); }, kPatienceMs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return flash(device, address) == bytes(keyMap(kind, {})); }, kPatienceMs));
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(keypad.DeviceBlock(), emptyKeypadBlock(kind));
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeyMapCutTest, testing::ValuesIn(kBothKeypads));

} // namespace
} // namespace keypadtest
