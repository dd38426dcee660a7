// Key-map writes that are cut short, and the program's end during a write.
#include "app/program_end_requests.h"
#include "device/block_transfer.h"
#include "e2e/keyboards/keyboard_page_fixture.h"
#include "keyboards/full_key_positions.h"
#include "support/application_end.h"
#include "support/log_capture.h"

#include <csignal>

namespace kbtest {
namespace {

using devsim::Product;

constexpr int kA = 64;
constexpr UINT kPickerC = 1049;

// A map of 100 records, each key sending A.
FullReprogramBlock hundredRecords() {
    FullReprogramBlock block = EmptyReprogramBlock();
    for (int key = 0; key < 100; ++key)
        block.Records[block.Count++] = record(key, key % 2 == 1, {{3, 0x08}});
    return block;
}

std::size_t writesSent(const firmwaretest::Bench& bench) {
    return bench.sent(HIDCMD_WRITE).size();
}

// An APPLY of the 100-record map with one key changed, cut by an unplug at piece 40; the
// keyboard's map before it is the 100 records as read.
class CutApply : public KeyboardPageTest {
protected:
    FullKeyboardPage& cutApplyAtPiece40(devsim::Device& device) {
        device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, hundredRecords().encode());
        FullKeyboardPage& shown = openPage();
        EXPECT_TRUE(waitLoaded());
        EXPECT_EQ(shown.RecordCount(), 100);

        // The erase and 39 pieces arrive; the keyboard goes away before piece 40.
        devsim::Faults faults;
        faults.disconnectAfterReports = 40;
        device.setFaults(faults);
        bench.simulator().clearTranscript();
        prompts->expectMessage(QStringLiteral("not written"));
        pickFor(kA, {kPickerC});
        writing = shown.WorkBlock();
        SetReprogramMagic(writing);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !device.present(); }, kPatienceMs));
        EXPECT_LT(writesSent(bench), 75u);
        EXPECT_EQ(device.finishCount(), 0u);
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompts->texts().size() == 1; }, kPatienceMs));
        EXPECT_TRUE(IsCutKeyMapBlock(flashBlock(device), FULL_KEYMAP_LAYOUT));
        return shown;
    }

    FullReprogramBlock writing;
};

TEST_F(CutApply, OnReplugTheOfferWritesTheMapTheCutApplyWasWriting) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    FullKeyboardPage& shown = cutApplyAtPiece40(device);
    ASSERT_EQ(writing.Count, 100);
    ASSERT_NE(writing, hundredRecords());

    prompts->expectMessage(QStringLiteral("Write the key map shown here"), platform::PromptAnswer::Yes);
    device.setFaults({});
    device.plugIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.FoundCutKeyMap(); }, kPatienceMs));
    // The page shows the map it was writing, never the cut block nor an empty map.
    EXPECT_EQ(shown.RecordCount(), 100);
    EXPECT_EQ(shown.WorkBlock(), writing);
    ASSERT_TRUE(waitFlash(device, writing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.finishCount() == 1; }, kPatienceMs));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.DeviceBlock() == shown.WorkBlock(); }, kPatienceMs));
}

TEST_F(CutApply, AfterARestartTheOfferWritesTheMapReadLastFromItsKeptCopy) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    cutApplyAtPiece40(device);
    closePage();

    prompts->expectMessage(QStringLiteral("Write the key map shown here"), platform::PromptAnswer::Yes);
    device.setFaults({});
    device.plugIn();
    FullKeyboardPage& again = openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.FoundCutKeyMap(); }, kPatienceMs));
    EXPECT_EQ(again.RecordCount(), 100);
    ASSERT_TRUE(waitFlash(device, hundredRecords()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.finishCount() == 1; }, kPatienceMs));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.DeviceBlock() == hundredRecords(); }, kPatienceMs));
}

// A map cut before the program ever read it whole has nothing to be rebuilt from: the page
// offers its own, empty one.
TEST_F(KeyboardPageTest, ACutMapWithoutAKeptCopyIsOfferedTheEmptyMap) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    FullReprogramImage cut = hundredRecords().encode();
    std::fill_n(cut.begin(), FLASH_PIECE_MAX, 0xFF);
    device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, cut);
    prompts->expectMessage(QStringLiteral("damaged"), platform::PromptAnswer::Yes);
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.FoundCutKeyMap(); }, kPatienceMs));
    EXPECT_EQ(shown.RecordCount(), 0) << "a cut map is never taken as 100 records";
    ASSERT_TRUE(waitFlash(device, EmptyReprogramBlock()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.finishCount() == 1; }, kPatienceMs));
    EXPECT_TRUE(prompts->scriptDone());
}

TEST_F(KeyboardPageTest, AMapWhoseRecordsInsideItsCountAreErasedIsDamagedNot100Records) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    // What a write that put its head first left when it was cut at piece 41.
    device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, hundredRecords().encode());
    const DWORD cut = 40 * FLASH_PIECE_MAX;
    device.eraseFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR + cut, FULL_REPROGRAM_BLOCK_SIZE - cut);
    prompts->expectMessage(QStringLiteral("damaged"), platform::PromptAnswer::No);
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->scriptDone(); }, kPatienceMs));
    EXPECT_TRUE(shown.FoundCutKeyMap());
    EXPECT_EQ(shown.RecordCount(), 0);
    EXPECT_EQ(shown.WorkBlock(), FullReprogramBlock{});
    // Refused, nothing is written; the page knows the keyboard holds other bytes.
    QTest::qWait(200);
    EXPECT_TRUE(sent(HIDCMD_ERASE).empty());
    EXPECT_NE(shown.DeviceBlock(), shown.WorkBlock());
}

// Slow enough replies that a write can be caught on its way.
void slowDown(devsim::Device& device) {
    devsim::Faults faults;
    faults.replyDelay = std::chrono::milliseconds(10);
    device.setFaults(faults);
}

TEST_F(KeyboardPageTest, ClosingThePageDuringAnApplyLetsTheWriteEndWhole) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    bench.simulator().clearTranscript();
    slowDown(device);
    pickFor(kA, {kPickerC});
    FullReprogramBlock edited = shown.WorkBlock();
    SetReprogramMagic(edited);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writesSent(bench) >= 20; }, kPatienceMs));
    ASSERT_LT(writesSent(bench), 75u);
    // As at the program's end: the page goes, its workers are stopped.
    closePage();
    EXPECT_EQ(writesSent(bench), 75u);
    EXPECT_EQ(flashBlock(device), edited.encode());
    EXPECT_EQ(device.finishCount(), 1u);
    EXPECT_EQ(BlockWritesInProgress(), 0u);
}

TEST_F(KeyboardPageTest, SigtermAtPiece20OfAnApplyWaitsForTheWholeBlockAndItsApply) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    testsupport::AfterApplicationEnd nextTestRuns; // outlives the end requests
    ProgramEndRequests endRequests(nullptr);
    ASSERT_TRUE(endRequests.IsWatchingSignals());
    testsupport::LogCapture log;
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    bench.simulator().clearTranscript();
    slowDown(device);
    pickFor(kA, {kPickerC});
    FullReprogramBlock edited = shown.WorkBlock();
    SetReprogramMagic(edited);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writesSent(bench) >= 20; }, kPatienceMs));
    ASSERT_LT(writesSent(bench), 75u);

    ::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("the block write has ended")); },
                                kPatienceMs));
    // The end went on only after the write: every piece and the apply are there.
    EXPECT_EQ(writesSent(bench), 75u);
    EXPECT_EQ(device.finishCount(), 1u);
    closePage();
    EXPECT_EQ(flashBlock(device), edited.encode());
    EXPECT_EQ(device.finishCount(), 1u);
}

} // namespace
} // namespace kbtest
