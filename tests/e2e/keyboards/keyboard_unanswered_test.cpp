// Keyboards whose replies hold nothing, and keyboards that give version 0: nothing is taken
// from them, nothing is written to them, and what the page says is what it does.
#include "e2e/keyboards/keyboard_page_fixture.h"
#include "keyboards/full_key_positions.h"

namespace kbtest {
namespace {

using devsim::Product;

constexpr int kA = 64;
constexpr int kB = 85;
constexpr UINT kPickerC = 1049;

const QString kUnread = QStringLiteral("The key map could not be read from the keyboard");

FullReprogramBlock storedMap() {
    return blockOf({record(kB, false, {{3, 0x08}})});
}

void storeMap(devsim::Device& device, const FullReprogramBlock& block) {
    device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, block.encode());
}

class UnansweredKeyboardTest : public KeyboardPageTest {
protected:
    qsizetype told(const QString& part) { return prompts->texts().filter(part).size(); }
    std::size_t polls() const { return sent(HIDCMD_GET_VERSION).size(); }
    // A poll after count polls has been answered (or not), and the next one is armed.
    bool pollsAfter(std::size_t count) {
        return polls() > count && page().Timers().IsRunning(FullKeyboardPage::IDT_DEVICE_POLL);
    }
    // An edit through the picker: the APPLY it brings is refused with a text that contains
    // refusal; the page then shows what it showed before, and nothing reaches the keyboard.
    void expectEditRefused(devsim::Device& device, const QString& refusal) {
        const FullReprogramBlock before = page().WorkBlock();
        const QString caption = stateOf(page(), kA).lowerText;
        const qsizetype toldBefore = told(refusal);
        pickFor(kA, {kPickerC});
        ASSERT_TRUE(QTest::qWaitFor([&] { return told(refusal) == toldBefore + 1; }, kPatienceMs))
            << prompts->texts().join('|').toStdString();
        EXPECT_TRUE(prompts->texts().last().contains(QStringLiteral("nothing was written to it")));
        EXPECT_TRUE(prompts->texts().last().contains(QStringLiteral("as it was before")));
        EXPECT_EQ(page().WorkBlock(), before);
        EXPECT_EQ(stateOf(page(), kA).lowerText, caption);
        EXPECT_TRUE(sent(HIDCMD_ERASE).empty());
        EXPECT_TRUE(sent(HIDCMD_WRITE).empty());
        EXPECT_EQ(flashBlock(device), storedMap().encode());
    }
};

struct GarbageCase {
    const char* name;
    Product product;
    // The faults every reply has.
    void (*set)(devsim::Faults&);
};

const GarbageCase kGarbageCases[] = {
    {"ZephykWrongEcho", Product::Zephyk, [](devsim::Faults& faults) { faults.wrongEcho = true; }},
    {"ZephykTwoByteReplies", Product::Zephyk, [](devsim::Faults& faults) { faults.truncatedReplySize = 2; }},
    {"MarrowinOneByteReplies", Product::Marrowin,
     [](devsim::Faults& faults) { faults.truncatedReplySize = 1; }},
};

class GarbageReplies : public UnansweredKeyboardTest, public testing::WithParamInterface<GarbageCase> {};

// Every reply is garbage: the version read fails like a read of the map, the second failure
// in a row is told once in a connection, and nothing is taken or written.
TEST_P(GarbageReplies, AreToldOnceInAConnectionAndNothingIsTakenOrWritten) {
    devsim::Device& device = bench.simulator().addDevice(GetParam().product);
    storeMap(device, storedMap());
    // Inverted, this layout code is ISO's 105: a wrong echo must not show it.
    auto info = device.infoBlock();
    info[0] = static_cast<std::uint8_t>(~105);
    device.setInfoBlock(info);
    devsim::Faults faults;
    GetParam().set(faults);
    device.setFaults(faults);
    FullKeyboardPage& shown = GetParam().product == Product::Zephyk
                                  ? static_cast<FullKeyboardPage&>(openPage())
                                  : openPage<CAmbrelFull>();

    ASSERT_TRUE(QTest::qWaitFor([&] { return told(kUnread) == 1; }, kPatienceMs))
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(prompts->texts().filter(kUnread).first(),
              QStringLiteral("The key map could not be read from the keyboard; nothing is shown or written "
                             "until it is read."));
    EXPECT_EQ(shown.FirmwareText(), QStringLiteral("FW Ver 0.00"));
    EXPECT_EQ(shown.Layout(), KeyPictureLayout::Ansi);
    EXPECT_EQ(stateOf(shown, kB).lowerText, QStringLiteral("B"));
    EXPECT_FALSE(shown.IsLoaded());

    // The poll goes on and is not told again.
    const std::size_t before = polls();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pollsAfter(before); }, kPatienceMs));
    EXPECT_EQ(told(kUnread), 1);
    expectEditRefused(
        device, QStringLiteral("The key map could not be read from the keyboard, so nothing was written "
                               "to it."));
    EXPECT_FALSE(prompts->texts().last().contains(QStringLiteral("shortly")));

    // Plugged in again, it is a new connection.
    device.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.FirmwareText() == QStringLiteral("DISCONNECTED!"); },
                                kPatienceMs));
    device.plugIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told(kUnread) == 3; }, kPatienceMs))
        << prompts->texts().join('|').toStdString();

    // Answering again, it is read whole.
    device.setFaults({});
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(shown.WorkBlock(), storedMap());
    EXPECT_EQ(stateOf(shown, kB).lowerText, QStringLiteral("A"));
}

INSTANTIATE_TEST_SUITE_P(Keyboards, GarbageReplies, testing::ValuesIn(kGarbageCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct RecoveringCase {
    const char* name;
    // The faults every reply has until the keyboard answers.
    void (*set)(devsim::Faults&);
};

const RecoveringCase kRecoveringCases[] = {
    // The information reply is whole, its layout code inverted: 150.
    {"WrongEcho", [](devsim::Faults& faults) { faults.wrongEcho = true; }},
    // The information reply carries no byte: layout code 0.
    {"EmptyReplies", [](devsim::Faults& faults) { faults.truncatedReplySize = 1; }},
};

class RecoveringZephyk : public UnansweredKeyboardTest, public testing::WithParamInterface<RecoveringCase> {};

// An ISO Zephyk whose replies are garbage until it answers, in one connection: the layout is
// not taken from the garbage but from the information read again after the first answered
// version read.
TEST_P(RecoveringZephyk, ShowsTheLayoutOfTheInformationReadAfterItsFirstAnsweredVersion) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    storeMap(device, storedMap());
    auto info = device.infoBlock();
    info[0] = 105;
    device.setInfoBlock(info);
    devsim::Faults faults;
    GetParam().set(faults);
    device.setFaults(faults);
    FullKeyboardPage& shown = openPage();

    ASSERT_TRUE(QTest::qWaitFor([&] { return told(kUnread) == 1; }, kPatienceMs))
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(shown.Layout(), KeyPictureLayout::Ansi);
    EXPECT_EQ(sent(HIDCMD_READ_INFO).size(), 1u);

    device.setFaults({});
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.LayoutCode() == 105; }, kPatienceMs));
    EXPECT_EQ(shown.Layout(), KeyPictureLayout::Iso);
    EXPECT_TRUE(shown.KeyTile(K45_KEY_INDEX)->isVisible());
    EXPECT_EQ(sent(HIDCMD_READ_INFO).size(), 2u);
    EXPECT_EQ(shown.WorkBlock(), storedMap());
}

INSTANTIATE_TEST_SUITE_P(Zephyk, RecoveringZephyk, testing::ValuesIn(kRecoveringCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Version 0: the poll repeats and no read comes, so APPLY promises none.
TEST_F(UnansweredKeyboardTest, AKeyboardAtVersion0IsPolledNeverReadAndPromisedNoRead) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    device.setFirmwareVersion(0);
    storeMap(device, storedMap());
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pollsAfter(0); }, kPatienceMs));

    expectEditRefused(device, QStringLiteral("The keyboard reports firmware version 0.00, so its key map is "
                                             "not read and nothing was written to it."));
    EXPECT_FALSE(prompts->texts().last().contains(QStringLiteral("shortly")));
    const std::size_t before = polls();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pollsAfter(before); }, kPatienceMs));
    EXPECT_TRUE(sent(HIDCMD_READ).empty());
    EXPECT_FALSE(shown.IsLoaded());
    EXPECT_EQ(told(kUnread), 0);
}

} // namespace
} // namespace kbtest
