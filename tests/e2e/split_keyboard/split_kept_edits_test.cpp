// The person's unapplied edits on the split page outlast the keyboard's absence; what a write
// that did not go through left does not.
#include "controls/ui/gdip_button.h"
#include "split_fixture.h"

#include <QDir>
#include <QFile>

namespace splittest {
namespace {

constexpr std::size_t kKeyA = 50;
constexpr std::size_t kKeyB = 69;
constexpr std::size_t kKeyX = 66;
constexpr DWORD kVersionBefore = 0x010203;
constexpr DWORD kVersionAfter = 0x010305;

SplitReprogramBlock withMagic(SplitReprogramBlock block) {
    SetReprogramMagic(block);
    return block;
}

enum class EditKind { Picker, OpenedFile };
struct EditCase {
    const char* name;
    EditKind kind;
};

class KeptEdits : public SplitPageTest {
protected:
    // The keyboard with one record on its first layer, and the page that read it.
    CDorlaniteDlg& openOnLayer(devsim::Device& split) {
        split.setFirmwareVersion(kVersionBefore);
        writeLayer(split, 0, layerBlock({{kKeyB, false, {kKeyA}}}));
        CDorlaniteDlg& page = openPage();
        EXPECT_EQ(page.RecordCount(), 1);
        return page;
    }
    void pickFor(CDorlaniteDlg& page, std::size_t key, std::size_t target) {
        editKey(page, key, [target](CSplitKeyboard& picker) { clickPickerKey(picker, target); });
    }
    void openFile(CDorlaniteDlg& page, const SplitReprogramBlock& block) {
        const QString path = QDir(m_files.path()).filePath(QStringLiteral("edit.QXD"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const SplitReprogramImage image = block.encode();
        file.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
        file.close();
        prompts->expectFileDialog(path);
        click(page, CDorlaniteDlg::IDC_OPEN);
    }
    void unplug(devsim::Device& split, CDorlaniteDlg& page) {
        split.unplug();
        DeviceWatcher::Instance().Poll();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.IsConnected(); }, kPatienceMs));
    }
    // The keyboard back, with another version: true once the page has read the version.
    bool plugBack(devsim::Device& split, CDorlaniteDlg& page, DWORD version = kVersionAfter) {
        split.setFaults({});
        split.setFirmwareVersion(version);
        split.plugIn();
        DeviceWatcher::Instance().Poll();
        const QString shown = QStringLiteral("FW Ver %1.%2%3")
                                  .arg((version >> 16) & 0xFF)
                                  .arg((version >> 8) & 0xFF)
                                  .arg(version & 0xFF);
        return QTest::qWaitFor([&] { return page.IsConnected() && page.FirmwareVersionText() == shown; },
                               kPatienceMs);
    }
    qsizetype toldWith(const QString& part) { return prompts->texts().filter(part).size(); }

private:
    QTemporaryDir m_files;
};

class KeptEditKinds : public KeptEdits, public testing::WithParamInterface<EditCase> {};

// The keyboard that comes back has its version and information read, not its layer: the edit
// stays on the page, close asks about it and Yes writes it.
TEST_P(KeptEditKinds, AnEditOutlastsAnUnplugAndCloseAsksAndWritesIt) {
    devsim::Device& split = plugSplit();
    CDorlaniteDlg& page = openOnLayer(split);
    if (GetParam().kind == EditKind::Picker)
        pickFor(page, kKeyA, kKeyX);
    else
        openFile(page, layerBlock({{kKeyA, false, {kKeyX}}, {kKeyX, true, {kKeyB}}}));
    ASSERT_TRUE(page.HasChanges());
    const SplitReprogramBlock edited = page.WorkingBlock();
    const int reads = page.ReadsDone();

    unplug(split, page);
    ASSERT_TRUE(plugBack(split, page));
    hubtest::settle();
    EXPECT_EQ(page.ReadsDone(), reads) << "the layer is not read over the edit";
    EXPECT_EQ(page.WorkingBlock(), edited);
    EXPECT_EQ(page.KeyButton(kKeyA)->Look().lowerText, QStringLiteral("X"));
    ASSERT_TRUE(page.HasChanges());

    // The page goes with the program once the layer is written.
    prompts->expectMessage(QStringLiteral("Your data has changed"), platform::PromptAnswer::Yes);
    click(page, IDOK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub().IsEnded(); }, kPatienceMs));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(flashLayer(split, 0), withMagic(edited));
    EXPECT_EQ(split.finishCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Split, KeptEditKinds,
                         testing::Values(EditCase{"PickedKey", EditKind::Picker},
                                         EditCase{"OpenedFile", EditKind::OpenedFile}),
                         [](const testing::TestParamInfo<EditCase>& each) { return each.param.name; });

// OK given while APPLY writes the edit waits for the write: it carries the edit, so nothing
// is asked and the page goes with the program once the layer is written.
TEST_F(KeptEdits, OkDuringAnApplyWaitsForItAndAsksNothing) {
    devsim::Device& split = plugSplit();
    CDorlaniteDlg& page = openOnLayer(split);
    pickFor(page, kKeyA, kKeyX);
    const SplitReprogramBlock edited = withMagic(page.WorkingBlock());
    devsim::Faults held;
    held.heldReplyCode = HIDCMD_ERASE;
    split.setFaults(held);
    click(page, CDorlaniteDlg::IDC_APPLY);
    ASSERT_TRUE(page.IsApplying());
    prompts->allowMessages(false);
    click(page, IDOK);
    EXPECT_FALSE(hub().IsEnded());
    EXPECT_TRUE(page.isVisible());

    split.setFaults({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub().IsEnded(); }, kPatienceMs));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(flashLayer(split, 0), edited);
}

// An APPLY that began carried the edit: cut by the unplug, it leaves nothing to ask about. The
// keyboard that comes back is read, found cut, and offered the map the write was writing.
TEST_F(KeptEdits, AnEditWhoseApplyWasCutIsOfferedAgainNotAskedAbout) {
    devsim::Device& split = plugSplit();
    CDorlaniteDlg& page = openOnLayer(split);
    pickFor(page, kKeyA, kKeyX);
    const SplitReprogramBlock edited = withMagic(page.WorkingBlock());
    prompts->allowMessages();
    prompts->answerWhenever(QStringLiteral("damaged"), platform::PromptAnswer::Yes);
    prompts->answerWhenever(QStringLiteral("Your data has changed"), platform::PromptAnswer::Yes);
    devsim::Faults faults;
    faults.disconnectAfterReports = 40;
    split.setFaults(faults);
    EXPECT_FALSE(apply(page));
    ASSERT_FALSE(split.present());
    DeviceWatcher::Instance().Poll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.IsConnected(); }, kPatienceMs));
    EXPECT_FALSE(page.HasChanges());

    const int reads = page.ReadsDone();
    ASSERT_TRUE(plugBack(split, page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.ReadsDone() > reads; }, kPatienceMs));
    EXPECT_TRUE(waitForWrites(page, 2));
    EXPECT_EQ(toldWith(QStringLiteral("damaged")), 1);
    EXPECT_EQ(flashLayer(split, 0), edited);
    EXPECT_EQ(split.finishCount(), 1u);

    click(page, IDOK);
    EXPECT_TRUE(hub().IsEnded());
    EXPECT_EQ(toldWith(QStringLiteral("Your data has changed")), 0)
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(split.finishCount(), 1u);
}

// An edit made after the cut write is the person's again: kept and asked about, and Yes writes
// both edits.
TEST_F(KeptEdits, AnEditAfterACutApplyIsKeptAndAskedAbout) {
    devsim::Device& split = plugSplit();
    CDorlaniteDlg& page = openOnLayer(split);
    pickFor(page, kKeyA, kKeyX);
    devsim::Faults faults;
    faults.refuseWritePiece = 3;
    faults.refuseWritePieceCount = 0;
    split.setFaults(faults);
    prompts->expectMessage(QString());
    EXPECT_FALSE(apply(page));
    ASSERT_TRUE(prompts->scriptDone());
    pickFor(page, kKeyX, kKeyA);
    const SplitReprogramBlock edited = page.WorkingBlock();
    const int reads = page.ReadsDone();

    unplug(split, page);
    ASSERT_TRUE(plugBack(split, page));
    hubtest::settle();
    EXPECT_EQ(page.ReadsDone(), reads);
    EXPECT_EQ(page.WorkingBlock(), edited);
    ASSERT_TRUE(page.HasChanges());

    prompts->expectMessage(QStringLiteral("Your data has changed"), platform::PromptAnswer::Yes);
    clickAndWaitForWrite(page, CDorlaniteDlg::IDC_MIN);
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(flashLayer(split, 0), withMagic(edited));
    EXPECT_EQ(split.finishCount(), 1u);
    EXPECT_FALSE(page.HasChanges());
}

// How an APPLY is asked for while the keyboard is away.
enum class ApplyAskedBy { ApplyButton, YesAtOk, YesAtMinimise };
struct RefusedApplyCase {
    const char* name;
    ApplyAskedBy by;
};

class RefusedApplies : public KeptEdits, public testing::WithParamInterface<RefusedApplyCase> {};

// An APPLY refused before a report of it went to the keyboard applied nothing: the edit
// outlasts every later unplug, the keyboard that comes back is not read over it, and close
// asks about it.
TEST_P(RefusedApplies, LeaveTheEditUnappliedThroughLaterUnplugs) {
    devsim::Device& split = plugSplit();
    CDorlaniteDlg& page = openOnLayer(split);
    pickFor(page, kKeyA, kKeyX);
    const SplitReprogramBlock edited = page.WorkingBlock();
    const int reads = page.ReadsDone();
    unplug(split, page);

    const QString refusal =
        QStringLiteral("The device 0x1C6C:0xA002 is not connected. Plug it in and try again.");
    const QString question = QStringLiteral("Your data has changed. Do you want to apply?");
    switch (GetParam().by) {
    case ApplyAskedBy::ApplyButton:
        prompts->expectMessage(refusal);
        EXPECT_FALSE(apply(page));
        break;
    case ApplyAskedBy::YesAtOk:
        prompts->expectMessage(question, platform::PromptAnswer::Yes);
        prompts->expectMessage(refusal);
        clickAndWaitForWrite(page, IDOK);
        EXPECT_FALSE(hub().IsEnded());
        break;
    case ApplyAskedBy::YesAtMinimise:
        prompts->expectMessage(question, platform::PromptAnswer::Yes);
        prompts->expectMessage(refusal);
        clickAndWaitForWrite(page, CDorlaniteDlg::IDC_MIN);
        break;
    }
    ASSERT_TRUE(prompts->scriptDone()) << prompts->texts().join('|').toStdString();
    EXPECT_FALSE(page.LastKeyMapWriteOk());
    EXPECT_TRUE(prompts->texts().endsWith(refusal)) << prompts->texts().join('|').toStdString();

    ASSERT_TRUE(plugBack(split, page));
    unplug(split, page);
    ASSERT_TRUE(plugBack(split, page, kVersionBefore));
    hubtest::settle();
    EXPECT_EQ(page.ReadsDone(), reads) << "the layer is not read over the edit";
    EXPECT_EQ(page.WorkingBlock(), edited);
    EXPECT_EQ(page.KeyButton(kKeyA)->Look().lowerText, QStringLiteral("X"));

    prompts->expectMessage(question, platform::PromptAnswer::Yes);
    clickAndWaitForWrite(page, IDOK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub().IsEnded(); }, kPatienceMs));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(prompts->texts().last(), question);
    EXPECT_EQ(flashLayer(split, 0), withMagic(edited));
    EXPECT_EQ(split.finishCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Split, RefusedApplies,
                         testing::Values(RefusedApplyCase{"ApplyButton", ApplyAskedBy::ApplyButton},
                                         RefusedApplyCase{"YesAtOk", ApplyAskedBy::YesAtOk},
                                         RefusedApplyCase{"YesAtMinimise", ApplyAskedBy::YesAtMinimise}),
                         [](const testing::TestParamInfo<RefusedApplyCase>& each) {
                             return each.param.name;
                         });

// No to the offer for a layer that fails the check: the page shows no records and holds that
// as the keyboard's, so close asks nothing and nothing is written.
TEST_F(KeptEdits, AfterNoToTheOfferCloseAsksNothingAndWritesNothing) {
    devsim::Device& split = plugSplit();
    std::vector<LayerRecord> records;
    for (std::size_t key = 10; key < 90; ++key)
        records.push_back({key, false, {kKeyA}});
    writeLayer(split, 0, layerBlock(records));
    // What a write that put its head first left when it was cut at piece 41.
    const DWORD cut = 40 * 56;
    split.eraseFlash(REGION_SPLIT_LAYOUT, splitLayerAddress(0) + cut, SPLIT_REPROGRAM_BLOCK_SIZE - cut);
    const SplitReprogramBlock left = flashLayer(split, 0);
    ASSERT_TRUE(IsCutKeyMapBlock(left.encode(), SPLIT_KEYMAP_LAYOUT));
    prompts->expectMessage(QStringLiteral("damaged"), platform::PromptAnswer::No);
    CDorlaniteDlg& page = openPage();
    ASSERT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.CutKeyMapsFound(), 1);
    EXPECT_EQ(page.RecordCount(), 0);
    EXPECT_FALSE(page.HasChanges());

    click(page, IDOK);
    EXPECT_TRUE(hub().IsEnded());
    EXPECT_EQ(prompts->texts().filter(QStringLiteral("Your data has changed")).size(), 0);
    EXPECT_EQ(split.finishCount(), 0u);
    EXPECT_EQ(flashLayer(split, 0), left);
}

// A keyboard whose vendor collection comes after its other collections is read once it can be
// talked to: no error, and the version it runs is shown.
TEST_F(KeptEdits, AKeyboardWhoseVendorCollectionComesLastIsReadWithoutAnError) {
    CDorlaniteDlg& page = openPage(false);
    devsim::Device& split = bus.simulator().addUnpluggedDevice(devsim::Product::Split);
    split.setFirmwareVersion(kVersionBefore);
    writeLayer(split, 0, layerBlock({{kKeyB, false, {kKeyA}}}));
    devsim::Faults faults;
    faults.vendorCollectionLate = std::chrono::milliseconds(500);
    split.setFaults(faults);
    prompts->allowMessages();
    split.plugIn();
    DeviceWatcher::Instance().Poll();
    ASSERT_TRUE(waitForReads(page, 1));
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(page.FirmwareVersionText(), QStringLiteral("FW Ver 1.23"));
    EXPECT_EQ(page.RecordCount(), 1);
}

} // namespace
} // namespace splittest
