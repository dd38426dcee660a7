// A split-keyboard layer write that is cut short is found at the next read.
#include "split_fixture.h"

namespace splittest {
namespace {

constexpr std::size_t kKeyA = 50;
constexpr std::size_t kKeyB = 69;

TEST_F(SplitPageTest, ALayerWriteCutAtPiece40IsFoundDamagedAndThePageOffersItsOwnMap) {
    devsim::Device& split = plugSplit();
    std::vector<LayerRecord> records;
    for (std::size_t key = 10; key < 90; ++key)
        records.push_back({key, false, {kKeyA}});
    writeLayer(split, 0, layerBlock(records));
    CDorlaniteDlg& page = openPage();
    ASSERT_EQ(page.RecordCount(), 80);

    // The erase and 39 pieces arrive; the keyboard goes away before piece 40.
    devsim::Faults faults;
    faults.disconnectAfterReports = 40;
    split.setFaults(faults);
    prompts->expectMessage(QString());
    editKey(page, kKeyA, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyB); });
    EXPECT_FALSE(apply(page));
    EXPECT_FALSE(split.present());
    EXPECT_EQ(split.finishCount(), 0u);

    split.setFaults({});
    split.plugIn();
    DeviceWatcher::Instance().Poll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.IsConnected(); }, kPatienceMs));
    prompts->expectMessage(QStringLiteral("damaged"), platform::PromptAnswer::Yes);
    ASSERT_TRUE(selectLayer(page, CDorlaniteDlg::IDC_LAYER1));
    ASSERT_TRUE(waitForWrites(page, 2));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.CutKeyMapsFound(), 1);
    EXPECT_EQ(page.RecordCount(), 0) << "a cut layer is never taken";
    // Asked, the page wrote its own map: the magic and no records.
    SplitReprogramBlock own;
    SetReprogramMagic(own);
    EXPECT_EQ(flashLayer(split, 0), own);
    EXPECT_EQ(split.finishCount(), 1u);
    EXPECT_FALSE(page.HasChanges());
}

} // namespace
} // namespace splittest
