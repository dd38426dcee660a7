// An edit refused because the keypad's map has not been read: the page shows what it did
// before the edit and says what comes, promising a read only where one comes.
#include "keypad_fixture.h"

namespace keypadtest {
namespace {

struct UnreadCase {
    const char* name;
    KeypadKind kind;
    // The keypad answers version 0 (never read), else it does not answer the version read.
    bool versionZero;
    const char* says;
};

const UnreadCase kUnreadCases[] = {
    {"BleNumPadNotAnswering", KeypadKind::BleNumPad, false,
     "The key map has not been read from the keypad yet, so nothing was written to it. The page shows the "
     "key map as it was before. It shows the keypad's own map once that is read."},
    {"NumPadVersion0", KeypadKind::NumPad, true,
     "The keypad reports firmware version 0.00, so its key map is not read and nothing was written to it. "
     "The page shows the key map as it was before."},
};

class KeypadUnreadTest : public KeypadPageTest, public testing::WithParamInterface<UnreadCase> {
protected:
    // A poll after count version reads has been answered (or not), and the next is armed.
    bool pollsAfter(std::size_t count) {
        return bench.sent(HIDCMD_GET_VERSION).size() > count &&
               page().Timers().IsRunning(KeypadPage::IDT_DEVICE_POLL);
    }
};

TEST_P(KeypadUnreadTest, AResetBeforeTheReadIsNotKeptAndSaysWhatComes) {
    const KeypadKind kind = GetParam().kind;
    const DWORD address = keypadModel(kind).layerAddresses[0];
    devsim::Device& device = plug(kind);
    const KeypadBlockImage shownMap = keyMap(kind, {{1, functionTarget(KeypadFunction::VolumeUp)}});
    const KeypadBlockImage ownMap = keyMap(kind, {{2, functionTarget(KeypadFunction::Web)}});
    device.writeFlash(REGION_DATAFLASH, address, shownMap);
    prompts->allowMessages();
    KeypadPage& keypad = open(kind);
    const UINT shownOverlay = keypad.KeyButton(1)->Look().overlayId;
    ASSERT_NE(shownOverlay, 0u);

    // Back with another map, which the page has not read.
    device.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keypad.StatusText() == "DISCONNECTED!"; }, kPatienceMs));
    device.writeFlash(REGION_DATAFLASH, address, ownMap);
    devsim::Faults faults;
    if (GetParam().versionZero) {
        device.setFirmwareVersion(0);
    } else {
        faults.noReply = true;
        faults.noReplyCode = HIDCMD_GET_VERSION;
    }
    device.setFaults(faults);
    bench.simulator().clearTranscript();
    device.plugIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pollsAfter(0); }, kPatienceMs));

    platform::SendCommand(&keypad, KeypadPage::IDC_RESET);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return prompts->texts().filter(QStringLiteral("nothing was written to it")).size() == 1; },
        kPatienceMs));
    EXPECT_EQ(prompts->texts().last(), QString::fromUtf8(GetParam().says));
    EXPECT_EQ(bytes(keypad.WorkingBlock().encode()), bytes(shownMap));
    EXPECT_EQ(keypad.KeyButton(1)->Look().overlayId, shownOverlay);
    EXPECT_TRUE(bench.sent(HIDCMD_ERASE).empty());
    EXPECT_TRUE(bench.sent(HIDCMD_WRITE).empty());
    EXPECT_EQ(flash(device, address), bytes(ownMap));

    if (GetParam().versionZero) {
        // Polled on, never read.
        const std::size_t polls = bench.sent(HIDCMD_GET_VERSION).size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pollsAfter(polls); }, kPatienceMs));
        EXPECT_TRUE(bench.sent(HIDCMD_READ).empty());
        EXPECT_EQ(keypad.LoadCount(), 1);
        return;
    }
    // Answering, it is read, and the page shows its own map.
    device.setFaults({});
    ASSERT_TRUE(waitForLoads(2));
    EXPECT_EQ(bytes(keypad.WorkingBlock().encode()), bytes(ownMap));
    EXPECT_TRUE(bench.sent(HIDCMD_ERASE).empty());
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeypadUnreadTest, testing::ValuesIn(kUnreadCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace keypadtest
