// APPLY writes on a worker: the page stays responsive, an edit made meanwhile goes out after
// the running write, and only a write that went through becomes the device's layer.
#include "controls/ui/gdip_button.h"
#include "split_fixture.h"

namespace splittest {
namespace {

constexpr std::size_t kKeyA = 50;
constexpr std::size_t kKeyB = 69;
constexpr std::size_t kKeyC = 66;

void slowDown(devsim::Device& split, devsim::Faults faults = {}) {
    faults.replyDelay = std::chrono::milliseconds(10);
    split.setFaults(faults);
}

TEST_F(SplitPageTest, AnEditMadeDuringARunningApplyIsWrittenAfterIt) {
    devsim::Device& split = plugSplit();
    writeLayer(split, 0, layerBlock({}));
    CDorlaniteDlg& page = openPage();
    slowDown(split);

    editKey(page, kKeyA, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyB); });
    click(page, CDorlaniteDlg::IDC_APPLY);
    // The click came back while the layer is being written.
    ASSERT_TRUE(page.IsWorkerRunning(CDorlaniteDlg::kKeyMapApplyWorker));
    EXPECT_TRUE(page.IsBusyLookShown());
    // Until it went through, what the keyboard holds is what it held.
    EXPECT_EQ(page.DeviceBlock(), layerBlock({}));
    EXPECT_TRUE(page.HasChanges());

    editKey(page, kKeyC, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyA); });
    click(page, CDorlaniteDlg::IDC_APPLY);
    ASSERT_TRUE(waitForWrites(page, 2));
    const SplitReprogramBlock both = layerBlock({{kKeyA, false, {kKeyB}}, {kKeyC, false, {kKeyA}}});
    EXPECT_EQ(flashLayer(split, 0), both);
    EXPECT_EQ(split.finishCount(), 2u);
    EXPECT_EQ(page.DeviceBlock(), both);
    EXPECT_FALSE(page.HasChanges());
}

TEST_F(SplitPageTest, AFailedApplyKeepsTheDeviceLayerAndTheEditsAndDropsWhatWaited) {
    devsim::Device& split = plugSplit();
    const SplitReprogramBlock before = layerBlock({{kKeyB, false, {kKeyA}}});
    writeLayer(split, 0, before);
    CDorlaniteDlg& page = openPage();
    devsim::Faults refusing;
    refusing.refuseWritePiece = 30;
    refusing.refuseWritePieceCount = 0;
    slowDown(split, refusing);

    // Told once; the edit that waits is not written after a layer write that failed.
    prompts->expectMessage(QString());
    editKey(page, kKeyA, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyB); });
    click(page, CDorlaniteDlg::IDC_APPLY);
    ASSERT_TRUE(page.IsApplying());
    editKey(page, kKeyC, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyA); });
    click(page, CDorlaniteDlg::IDC_APPLY);
    const SplitReprogramBlock edited = page.WorkingBlock();

    ASSERT_TRUE(waitForWrites(page, 1));
    hubtest::settle();
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.KeyMapWritesEnded(), 1);
    EXPECT_FALSE(page.LastKeyMapWriteOk());
    EXPECT_EQ(split.finishCount(), 0u);
    EXPECT_EQ(page.DeviceBlock(), before);
    EXPECT_EQ(page.WorkingBlock(), edited);
    EXPECT_TRUE(page.HasChanges());

    // The next APPLY writes the edits whole.
    split.setFaults({});
    ASSERT_TRUE(apply(page));
    EXPECT_EQ(flashLayer(split, 0), edited);
    EXPECT_FALSE(page.HasChanges());
}

} // namespace
} // namespace splittest
