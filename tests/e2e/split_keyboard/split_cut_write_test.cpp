// A split-keyboard layer write that is cut short is found at the next read.
#include "split_fixture.h"

namespace splittest {
namespace {

constexpr std::size_t kKeyA = 50;
constexpr std::size_t kKeyB = 69;

SplitReprogramBlock eightyRecords() {
    std::vector<LayerRecord> records;
    for (std::size_t key = 10; key < 90; ++key)
        records.push_back({key, false, {kKeyA}});
    return layerBlock(records);
}

class CutLayer : public SplitPageTest {
protected:
    // A keyboard whose prepare erases nothing (and strict flash, which then refuses none of
    // its pieces).
    static devsim::Faults inPlace() {
        devsim::Faults faults;
        faults.refuseUnerasedWrites = true;
        faults.layoutWrittenInPlace = true;
        return faults;
    }

    // The keyboard back with faults; the first layer is read, found damaged, and the offer
    // answered Yes: true when the page's write of the layer has ended.
    bool replugAndAcceptTheOffer(devsim::Device& split, CDorlaniteDlg& page, const devsim::Faults& faults) {
        split.setFaults(faults);
        split.plugIn();
        DeviceWatcher::Instance().Poll();
        if (!QTest::qWaitFor([&] { return page.IsConnected(); }, kPatienceMs))
            return false;
        prompts->expectMessage(QStringLiteral("damaged"), platform::PromptAnswer::Yes);
        return selectLayer(page, CDorlaniteDlg::IDC_LAYER1) && waitForWrites(page, 2) &&
               prompts->scriptDone();
    }

    // A RESET of the first layer (80 records), cut by an unplug at piece 40 on a keyboard
    // that writes its layers in place: the old head (80 records) stays over the new, empty
    // records, which by its bytes is a whole map.
    CDorlaniteDlg& cutResetAtPiece40(devsim::Device& split) {
        split.setFaults(inPlace());
        writeLayer(split, 0, eightyRecords());
        CDorlaniteDlg& page = openPage();
        EXPECT_EQ(page.RecordCount(), 80);
        devsim::Faults faults = inPlace();
        faults.disconnectAfterReports = 40;
        split.setFaults(faults);
        prompts->expectMessage(QString());
        const int before = page.KeyMapWritesEnded();
        click(page, CDorlaniteDlg::IDC_RESET);
        EXPECT_TRUE(waitForWrites(page, before + 1));
        EXPECT_FALSE(page.LastKeyMapWriteOk());
        EXPECT_FALSE(split.present());
        EXPECT_EQ(split.finishCount(), 0u);
        const SplitReprogramBlock left = flashLayer(split, 0);
        EXPECT_EQ(left.Count, 80);
        EXPECT_NE(left, eightyRecords());
        EXPECT_FALSE(IsCutKeyMapBlock(left.encode(), SPLIT_KEYMAP_LAYOUT)) << "whole by its bytes";
        return page;
    }

    static SplitReprogramBlock resetMap() {
        SplitReprogramBlock own;
        SetReprogramMagic(own);
        return own;
    }
};

TEST_F(CutLayer, ALayerWriteCutAtPiece40IsFoundDamagedAndThePageOffersTheMapItWasWriting) {
    devsim::Device& split = plugSplit();
    writeLayer(split, 0, eightyRecords());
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
    SplitReprogramBlock writing = page.WorkingBlock();
    SetReprogramMagic(writing);
    ASSERT_NE(writing, eightyRecords());

    ASSERT_TRUE(replugAndAcceptTheOffer(split, page, {}));
    EXPECT_EQ(page.CutKeyMapsFound(), 1);
    // Asked, the page wrote the map the cut write was writing.
    EXPECT_EQ(flashLayer(split, 0), writing);
    EXPECT_EQ(page.RecordCount(), 80);
    EXPECT_EQ(split.finishCount(), 1u);
    EXPECT_FALSE(page.HasChanges());
}

// The program's record of the write that did not end makes the layer damaged.
TEST_F(CutLayer, AResetCutAtPiece40OnALayerWrittenInPlaceReadsAsDamagedAndIsWrittenAgain) {
    devsim::Device& split = plugSplit();
    CDorlaniteDlg& page = cutResetAtPiece40(split);

    ASSERT_TRUE(replugAndAcceptTheOffer(split, page, inPlace()));
    EXPECT_EQ(page.CutKeyMapsFound(), 1);
    EXPECT_EQ(flashLayer(split, 0), resetMap());
    EXPECT_EQ(split.finishCount(), 1u);
    EXPECT_FALSE(page.HasChanges());

    // Written whole, the layer reads as itself again.
    ASSERT_TRUE(selectLayer(page, CDorlaniteDlg::IDC_LAYER1));
    EXPECT_EQ(page.CutKeyMapsFound(), 1);
}

// Also after a restart; the page then offers the layer's kept map, the 80 records it read.
TEST_F(CutLayer, AfterARestartTheCutResetReadsAsDamagedAndTheKeptMapIsOffered) {
    devsim::Device& split = plugSplit();
    cutResetAtPiece40(split);
    stopHub();

    split.setFaults(inPlace());
    split.plugIn();
    DeviceWatcher::Instance().Poll();
    prompts->expectMessage(QStringLiteral("damaged"), platform::PromptAnswer::Yes);
    CDorlaniteDlg& page = openPage();
    ASSERT_TRUE(waitForWrites(page, 1));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.CutKeyMapsFound(), 1);
    EXPECT_EQ(flashLayer(split, 0), eightyRecords());
    EXPECT_EQ(page.RecordCount(), 80);
    EXPECT_EQ(split.finishCount(), 1u);
}

} // namespace
} // namespace splittest
