/*
 * End-to-end tests of the Dorlanite page against a simulated split keyboard. They cover reads and
 * writes that fail part-way, the record limit, closing while a read runs, APPLY or key edits
 * arriving during a layer read, and the three answers to the close prompt. Each test sets device
 * faults before the action it tests and queues the prompts it expects with answers on the prompts
 * script. It then checks scriptDone, the device's flash and finish count, and the page's device
 * and working blocks. The slow-reply tests send commands without handling events in between, so a
 * read's result cannot arrive between them.
 */
#include "controls/ui/gdip_button.h"
#include "device/split_chunk_reader.h"
#include "keyboards/split_key_edit.h"
#include "keyboards/split_reprogram_block.h"
#include "split_fixture.h"

#include <gmock/gmock.h>

namespace splittest {
namespace {

using ::testing::HasSubstr;

constexpr std::size_t kKeyA = 50;
constexpr std::size_t kKeyB = 69;
constexpr std::size_t kKeyC = 66;

// A layer read that stops answering part-way is a failed read: nothing of it is shown, and
// the page has nothing to write back.
TEST_F(SplitPageTest, AReadThatTimesOutPartWayShowsAndWritesNothing) {
    devsim::Device& split = plugSplit();
    const SplitReprogramBlock layer2 = layerBlock({{kKeyA, false, {kKeyB}}});
    writeLayer(split, 1, layer2);
    CDorlaniteDlg& page = openPage();
    // The prompt is queued before the read starts because the failure is reported while
    // selectLayer is still waiting.
    prompts->expectMessage(QString::fromLatin1(SPLIT_READ_FAIL_TEXT));

    devsim::Faults faults;
    faults.silentAfterReports = 20;
    split.setFaults(faults);
    ASSERT_TRUE(selectLayer(page, CDorlaniteDlg::IDC_LAYER2));
    EXPECT_TRUE(prompts->scriptDone());
    // A partial read leaves both blocks empty and shows no records, not the part that did arrive.
    EXPECT_EQ(page.DeviceBlock(), SplitReprogramBlock{});
    EXPECT_EQ(page.WorkingBlock(), SplitReprogramBlock{});
    EXPECT_EQ(page.RecordCount(), 0);
    EXPECT_EQ(page.KeyButton(kKeyA)->Look().lowerText, QStringLiteral("A"));

    // Closing finds nothing changed and writes nothing.
    split.setFaults({});
    click(page, IDOK);
    EXPECT_TRUE(hub().IsEnded());
    EXPECT_EQ(split.finishCount(), 0u);
    EXPECT_EQ(flashLayer(split, 1), layer2);
}

TEST_F(SplitPageTest, AReadOfAnUnpluggedKeyboardIsReported) {
    devsim::Device& split = plugSplit();
    CDorlaniteDlg& page = openPage();
    split.unplug();
    prompts->expectMessage(QString::fromLatin1(SPLIT_READ_FAIL_TEXT));
    ASSERT_TRUE(selectLayer(page, CDorlaniteDlg::IDC_LAYER3));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.WorkingBlock(), SplitReprogramBlock{});
}

// A write piece that is never taken: no finish, the device block stays, OK stays open.
TEST_F(SplitPageTest, AFailedWriteSendsNoFinishAndOkDoesNotLeave) {
    devsim::Device& split = plugSplit();
    const SplitReprogramBlock before = layerBlock({{kKeyB, false, {kKeyA}}});
    writeLayer(split, 0, before);
    CDorlaniteDlg& page = openPage();
    editKey(page, kKeyA, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyB); });
    ASSERT_TRUE(page.HasChanges());
    const SplitReprogramBlock deviceBlock = page.DeviceBlock();

    devsim::Faults faults;
    faults.refuseWritePiece = 3;
    faults.refuseWritePieceCount = 0;
    split.setFaults(faults);
    // The first prompt asks whether to apply and is answered Yes; the second comes after the
    // refused piece stops the write.
    prompts->expectMessage(QStringLiteral("Your data has changed"), platform::PromptAnswer::Yes);
    prompts->expectMessage(QString());
    clickAndWaitForWrite(page, IDOK);

    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(split.finishCount(), 0u);
    EXPECT_EQ(page.DeviceBlock(), deviceBlock);
    EXPECT_TRUE(page.HasChanges());
    // After a failed write the page neither posts an exit nor hides, so the edits stay and can be
    // applied again.
    EXPECT_FALSE(page.ExitPosted());
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(hub().IsEnded());
}

TEST_F(SplitPageTest, MinimiseWithAFailedWriteKeepsThePage) {
    devsim::Device& split = plugSplit();
    CDorlaniteDlg& page = openPage();
    editKey(page, kKeyA, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyB); });
    devsim::Faults faults;
    faults.refuseWritePiece = 3;
    faults.refuseWritePieceCount = 0;
    split.setFaults(faults);
    prompts->expectMessage(QStringLiteral("Your data has changed"), platform::PromptAnswer::Yes);
    prompts->expectMessage(QString());
    clickAndWaitForWrite(page, CDorlaniteDlg::IDC_MIN);
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(page.HasChanges());
}

TEST_F(SplitPageTest, TheHundredAndFirstRecordIsRefusedWithAMessage) {
    devsim::Device& split = plugSplit();
    std::vector<LayerRecord> records;
    // The first pass takes one record per key from 5 up, skipping SPLIT_ISO_EXTRA_KEY. The second
    // pass adds flagged records from key 5 until there are exactly 100.
    for (std::size_t key = 5; key < SPLIT_KEY_COUNT && records.size() < 100; ++key) {
        if (key != SPLIT_ISO_EXTRA_KEY)
            records.push_back({key, false, {kKeyA}});
    }
    for (std::size_t key = 5; records.size() < 100; ++key)
        records.push_back({key, true, {kKeyB}});
    const SplitReprogramBlock full = layerBlock(records);
    ASSERT_EQ(full.Count, 100);
    writeLayer(split, 0, full);
    CDorlaniteDlg& page = openPage();

    // With the layer full, editing key 80 after IDC_FN_KEY would need a 101st record. The Full
    // message is shown and the working block is left as it was.
    prompts->expectMessage(RecordEditMessage(SPLIT_RECORD_LAYOUT, RecordEdit::Full));
    click(page, CDorlaniteDlg::IDC_FN_KEY);
    editKey(page, 80, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyB); });
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.WorkingBlock(), full);
    EXPECT_FALSE(page.HasChanges());
}

// A page that goes while its read runs stops the read and waits for it.
TEST_F(SplitPageTest, TheProgramMayEndWhileALayerIsRead) {
    devsim::Device& split = plugSplit();
    openPage();
    devsim::Faults slow;
    slow.replyDelay = std::chrono::milliseconds(20);
    split.setFaults(slow);
    // The page is reached through its slot because the test later checks that this slot becomes
    // null once the page is gone.
    auto* page = pageSlotAs<CDorlaniteDlg>(PAGE_INDEX_DORLANITE);
    platform::SendCommand(page, CDorlaniteDlg::IDC_LAYER2);
    // Posted events are handled once, just enough to start the read worker before IDCANCEL is
    // sent.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(page->IsWorkerRunning(CDorlaniteDlg::kReadWorker));
    platform::SendCommand(page, IDCANCEL);
    hubtest::settle();
    EXPECT_TRUE(hub().IsEnded());
    EXPECT_EQ(pageSlot(PAGE_INDEX_DORLANITE), nullptr);
}

// Forty records on the second layer, none of them on kKeyA.
std::vector<LayerRecord> fortyRecords() {
    std::vector<LayerRecord> records;
    for (std::size_t key = SPLIT_FIRST_REMAPPABLE_KEY; records.size() < 40; ++key)
        records.push_back({key, false, {kKeyB}});
    return records;
}

// A slow layer read. The clicks after it are sent without handling events: its result cannot
// arrive in between, however busy the machine.
void slowReads(devsim::Device& split) {
    devsim::Faults slow;
    slow.replyDelay = std::chrono::milliseconds(20);
    split.setFaults(slow);
}

// APPLY during a layer read waits for it and writes the layer it brought, never the cleared
// one the page shows while reading.
TEST_F(SplitPageTest, AnApplyDuringALayerReadWritesTheLayerRead) {
    devsim::Device& split = plugSplit();
    const SplitReprogramBlock forty = layerBlock(fortyRecords());
    writeLayer(split, 1, forty);
    CDorlaniteDlg& page = openPage();
    slowReads(split);

    // Without event handling in between, APPLY is sent while the read is certainly still running.
    // The page holds the APPLY (one held item) rather than writing the cleared block.
    platform::SendCommand(&page, CDorlaniteDlg::IDC_LAYER2);
    ASSERT_TRUE(page.IsReadingKeyMap());
    platform::SendCommand(&page, CDorlaniteDlg::IDC_APPLY);
    ASSERT_TRUE(page.IsReadingKeyMap());
    EXPECT_EQ(page.HeldDuringRead(), 1u);

    ASSERT_TRUE(waitForWrites(page, 1));
    EXPECT_TRUE(page.LastKeyMapWriteOk());
    EXPECT_EQ(flashLayer(split, 1), forty);
    EXPECT_EQ(page.DeviceBlock(), forty);
    EXPECT_EQ(page.RecordCount(), 40);
    EXPECT_FALSE(page.HasChanges());
}

// A key edited while a layer is read lands on the layer read, and APPLY writes both.
TEST_F(SplitPageTest, AKeyEditedDuringALayerReadIsKept) {
    devsim::Device& split = plugSplit();
    std::vector<LayerRecord> records = fortyRecords();
    writeLayer(split, 1, layerBlock(records));
    CDorlaniteDlg& page = openPage();
    slowReads(split);

    platform::SendCommand(&page, CDorlaniteDlg::IDC_LAYER2);
    ASSERT_TRUE(page.IsReadingKeyMap());
    // The picker opens once the layer is there.
    QTimer picking;
    // Polls every 5 ms for a visible picker. The key command at 536 returns only after the picker
    // closes, so the click happens inside that command.
    QObject::connect(&picking, &QTimer::timeout, &page, [&page, &picking] {
        auto* picker = page.findChild<CSplitKeyboard*>();
        if (picker == nullptr || !picker->isVisible())
            return;
        picking.stop();
        clickPickerKey(*picker, kKeyC);
        platform::SendCommand(picker, IDOK);
    });
    picking.start(5);
    platform::SendCommand(&page, SplitKeyControlId(kKeyA));
    platform::SendCommand(&page, CDorlaniteDlg::IDC_APPLY);
    ASSERT_TRUE(page.IsReadingKeyMap());
    // Two items are held: the key edit made in the picker, and APPLY.
    EXPECT_EQ(page.HeldDuringRead(), 2u);

    ASSERT_TRUE(waitForWrites(page, 1));
    records.push_back({kKeyA, false, {kKeyC}});
    EXPECT_EQ(flashLayer(split, 1), layerBlock(records));
    EXPECT_EQ(page.DeviceBlock(), layerBlock(records));
    // The forty records read plus the record for kKeyA made during the read.
    EXPECT_EQ(page.RecordCount(), 41);
}

// A layer read begun while the picker is open: the key picked lands on the layer it brings.
TEST_F(SplitPageTest, AKeyPickedWhileALayerReadBeginsLandsOnTheLayerRead) {
    devsim::Device& split = plugSplit();
    std::vector<LayerRecord> records = fortyRecords();
    writeLayer(split, 1, layerBlock(records));
    CDorlaniteDlg& page = openPage();
    slowReads(split);

    bool readBegun = false;
    QTimer picking;
    QObject::connect(&picking, &QTimer::timeout, &page, [&] {
        auto* picker = page.findChild<CSplitKeyboard*>();
        if (picker == nullptr || !picker->isVisible())
            return;
        picking.stop();
        // The layer read starts while the picker is still open, so the key picked afterwards must
        // land on the incoming layer rather than on the one shown before.
        platform::SendCommand(&page, CDorlaniteDlg::IDC_LAYER2);
        readBegun = page.IsReadingKeyMap();
        clickPickerKey(*picker, kKeyC);
        platform::SendCommand(picker, IDOK);
    });
    picking.start(5);
    platform::SendCommand(&page, SplitKeyControlId(kKeyA));
    ASSERT_TRUE(readBegun);
    platform::SendCommand(&page, CDorlaniteDlg::IDC_APPLY);

    ASSERT_TRUE(waitForWrites(page, 1));
    records.push_back({kKeyA, false, {kKeyC}});
    EXPECT_EQ(flashLayer(split, 1), layerBlock(records));
    EXPECT_EQ(page.DeviceBlock(), layerBlock(records));
}

// What waited for a read that failed was meant for a layer the page does not hold: dropped.
TEST_F(SplitPageTest, AnApplyWaitingForAFailedLayerReadWritesNothing) {
    devsim::Device& split = plugSplit();
    const SplitReprogramBlock forty = layerBlock(fortyRecords());
    writeLayer(split, 1, forty);
    CDorlaniteDlg& page = openPage();
    // Slow replies let APPLY arrive while the read runs. Silence after 10 reports then makes the
    // read fail.
    devsim::Faults failing;
    failing.replyDelay = std::chrono::milliseconds(20);
    failing.silentAfterReports = 10;
    split.setFaults(failing);

    prompts->expectMessage(QString());
    platform::SendCommand(&page, CDorlaniteDlg::IDC_LAYER2);
    ASSERT_TRUE(page.IsReadingKeyMap());
    platform::SendCommand(&page, CDorlaniteDlg::IDC_APPLY);
    ASSERT_TRUE(waitForReads(page, 2));
    hubtest::settle();
    EXPECT_TRUE(prompts->scriptDone());
    // The held APPLY is dropped, not run against a layer the page does not hold. No write ends, no
    // finish is sent and the flash keeps the forty records.
    EXPECT_EQ(page.HeldDuringRead(), 0u);
    EXPECT_FALSE(page.IsApplying());
    EXPECT_EQ(page.KeyMapWritesEnded(), 0);
    EXPECT_EQ(split.finishCount(), 0u);
    EXPECT_EQ(flashLayer(split, 1), forty);
}

// answer is given to the apply-on-close prompt; exits and written state whether the program ends
// and whether layer 0 receives the edit.
struct CloseAnswer {
    platform::PromptAnswer answer;
    bool exits;
    bool written;
};

class SplitCloseAnswers : public SplitPageTest, public ::testing::WithParamInterface<CloseAnswer> {};

TEST_P(SplitCloseAnswers, CloseWithUnappliedEdits) {
    devsim::Device& split = plugSplit();
    writeLayer(split, 0, layerBlock({}));
    CDorlaniteDlg& page = openPage();
    editKey(page, kKeyA, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyB); });
    prompts->expectMessage(QStringLiteral("Your data has changed. Do you want to apply?"), GetParam().answer);
    click(page, IDOK);
    // Only a Yes answer starts a write, so only then is there a write to wait for.
    if (GetParam().written) {
        ASSERT_TRUE(waitForWrites(page, 1));
        hubtest::settle();
    }
    // The page goes with the program; after Cancel it is hidden and the program stays.
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(hub().IsEnded(), GetParam().exits);
    if (!GetParam().exits) {
        EXPECT_FALSE(page.isVisible());
        EXPECT_FALSE(page.ExitPosted());
    }
    EXPECT_EQ(split.finishCount(), GetParam().written ? 1u : 0u);
    if (GetParam().written) {
        EXPECT_EQ(flashLayer(split, 0), layerBlock({{kKeyA, false, {kKeyB}}}));
    }
}

// Yes writes and ends the program, No ends it without writing, and Cancel keeps the program
// running with the page hidden and nothing written.
INSTANTIATE_TEST_SUITE_P(Answers, SplitCloseAnswers,
                         ::testing::Values(CloseAnswer{platform::PromptAnswer::Yes, true, true},
                                           CloseAnswer{platform::PromptAnswer::No, true, false},
                                           CloseAnswer{platform::PromptAnswer::Cancel, false, false}));

} // namespace
} // namespace splittest
