/*
 * End-to-end tests of the split keyboard page against a simulated keyboard, through the
 * SplitPageTest fixture. Each test first plugs the keyboard and, where it needs one, writes a
 * layer block into its flash, and only then opens the page, so the page's first read finds that
 * layer. Edits go through editKey with a callback that clicks keys in the picker. apply and
 * clickAndWaitForWrite write the layer back, and flashLayer reads the device's flash so it can be
 * compared with the expected block. Expected messages are scripted on prompts beforehand; any
 * other message shows up in prompts->texts().
 */
#include "controls/ui/gdip_button.h"
#include "keyboards/split_key_edit.h"
#include "split_fixture.h"
#include "support/tooltip_probe.h"

#include <QDir>
#include <gmock/gmock.h>

namespace splittest {
namespace {

using ::testing::HasSubstr;

// Key indices on the page: key 50, left alone, shows "A", and a key that sends 69 shows "B".
constexpr std::size_t kKeyA = 50;
constexpr std::size_t kKeyB = 69;
constexpr std::size_t kKey7 = 27;

TEST_F(SplitPageTest, OpensInApplicationModeShowingLayerOne) {
    devsim::Device& split = plugSplit();
    // These three bytes are expected to appear below as "FW Ver 1.23".
    split.setFirmwareVersion(0x010203);
    // One record: key A, in the normal (not Fn) view, sends B.
    const SplitReprogramBlock layer = layerBlock({{kKeyA, false, {kKeyB}}});
    writeLayer(split, 0, layer);

    CDorlaniteDlg& page = openPage();
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.LayerIndex(), 0);
    // Right after opening, with nothing edited, the block read from the keyboard and the working
    // copy both equal what was written.
    EXPECT_EQ(page.DeviceBlock(), layer);
    EXPECT_EQ(page.WorkingBlock(), layer);
    EXPECT_EQ(page.RecordCount(), 1);
    EXPECT_EQ(page.KeyButton(kKeyA)->Look().lowerText, QStringLiteral("B"));
    EXPECT_THAT(page.KeyButton(kKeyA)->Look().toolTip.toStdString(), HasSubstr("Replaced Key"));
    EXPECT_TRUE(page.PageButton(CDorlaniteDlg::IDC_LAYER1)->Look().checkedLook);
    EXPECT_FALSE(page.PageButton(CDorlaniteDlg::IDC_LAYER2)->Look().checkedLook);
    // In application mode the firmware update button stays hidden.
    EXPECT_TRUE(page.PageButton(CDorlaniteDlg::IDC_FWUPDATE)->isHidden());
    EXPECT_EQ(page.FirmwareVersionText(), QStringLiteral("FW Ver 1.23"));
    EXPECT_EQ(page.ProgramVersionText(), QStringLiteral("Tolvarn Control Center 1.29"));
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(QLatin1Char('|')).toStdString();
}

// Captions come from the keyboard: as HTML they are escaped.
TEST_F(SplitPageTest, TooltipsEscapeWhatTheKeyboardSends) {
    // With the ISO layout, key A is made to send the ISO extra key, whose caption is "<".
    devsim::Device& split = plugSplit(devsim::Mode::Application, SPLIT_LAYOUT_ISO);
    writeLayer(split, 0, layerBlock({{kKeyA, false, {SPLIT_ISO_EXTRA_KEY}}}, SPLIT_LAYOUT_ISO));
    CDorlaniteDlg& page = openPage();
    EXPECT_EQ(page.KeyButton(kKeyA)->Look().lowerText, QStringLiteral("<"));
    EXPECT_THAT(page.KeyButton(kKeyA)->Look().toolTip.toStdString(), HasSubstr("&lt;"));
    // The raw "<" must not appear right after the tip's own markup; it has to be escaped first.
    EXPECT_THAT(page.KeyButton(kKeyA)->Look().toolTip.toStdString(), ::testing::Not(HasSubstr("white><")));

    // On screen: the tip reads as text, the caption as the keyboard names it.
    const std::optional<testsupport::ShownToolTip> replaced =
        testsupport::hoverForToolTip(*page.KeyButton(kKeyA));
    ASSERT_TRUE(replaced.has_value());
    // Once rendered, the escaped caption reads again as a plain "<".
    EXPECT_EQ(replaced->plain.simplified(), QStringLiteral("Replaced Key <")) << replaced->text.toStdString();
    testsupport::saveWithToolTip(page, *page.KeyButton(kKeyA), QStringLiteral(TOLVARN_SCREENSHOT_DIR),
                                 QStringLiteral("split_key_tooltip.png"));
    // Key B has no record, so its tip names only the key itself.
    const std::optional<testsupport::ShownToolTip> own = testsupport::hoverForToolTip(*page.KeyButton(kKeyB));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->plain.simplified(), QStringLiteral("Key B")) << own->text.toStdString();
    // The tooltip is hidden so it does not carry over into later tests.
    QToolTip::hideText();
}

TEST_F(SplitPageTest, EachLayerButtonReadsItsOwnBlock) {
    devsim::Device& split = plugSplit();
    // The third layer holds two records, and the Fn record's sent keys start with 0, just as an
    // Fn+key entry is stored.
    const std::array<SplitReprogramBlock, 3> layers{
        layerBlock({{kKeyA, false, {kKeyB}}}), layerBlock({{kKeyB, true, {kKeyA}}}),
        layerBlock({{kKey7, false, {5}}, {kKeyA, true, {0, 51}}})};
    for (int i = 0; i < 3; ++i)
        writeLayer(split, i, layers[i]);

    CDorlaniteDlg& page = openPage();
    EXPECT_EQ(page.WorkingBlock(), layers[0]);
    // Going 3, 2, 1 makes every click change the layer, and layer 1 is read again after the
    // others.
    for (const UINT button :
         {CDorlaniteDlg::IDC_LAYER3, CDorlaniteDlg::IDC_LAYER2, CDorlaniteDlg::IDC_LAYER1}) {
        ASSERT_TRUE(selectLayer(page, button));
        // This relies on the three layer button ids being consecutive: IDC_LAYER3 - IDC_LAYER1
        // gives index 2.
        const int layer = static_cast<int>(button - CDorlaniteDlg::IDC_LAYER1);
        EXPECT_EQ(page.LayerIndex(), layer);
        EXPECT_EQ(page.DeviceBlock(), layers[layer]) << "layer " << layer + 1;
        EXPECT_TRUE(page.PageButton(button)->Look().checkedLook);
    }
}

// code is byte 0 of the information block; iso says whether the ISO extra key is expected to be
// shown.
struct Layout {
    int code;
    bool iso;
};

class SplitLayouts : public SplitPageTest, public ::testing::WithParamInterface<Layout> {};

// Byte 0 of the keyboard's information decides the picture and the keys.
TEST_P(SplitLayouts, TheInformationByteChoosesThePicture) {
    plugSplit(devsim::Mode::Application, GetParam().code);
    CDorlaniteDlg& page = openPage();
    EXPECT_EQ(page.LayoutCode(), GetParam().code);
    EXPECT_EQ(page.KeyButton(SPLIT_ISO_EXTRA_KEY)->isVisible(), GetParam().iso);
    // With ISO, the backslash key moves down into the next row and key 61 becomes tall, spanning
    // two rows; without it, key 61 is a single wide key.
    EXPECT_EQ(page.KeyButton(SPLIT_BACKSLASH_KEY)->geometry(),
              GetParam().iso ? QRect(997, 214, 38, 43) : QRect(1038, 158, 64, 41));
    EXPECT_EQ(page.KeyButton(61)->geometry(),
              GetParam().iso ? QRect(1041, 159, 59, 97) : QRect(997, 214, 103, 41));
    EXPECT_EQ(page.size(), QSize(1200, 418));
}

// Code 105 expects the ISO picture, while 104 and 0 both expect the other one.
INSTANTIATE_TEST_SUITE_P(Codes, SplitLayouts,
                         ::testing::Values(Layout{105, true}, Layout{104, false}, Layout{0, false}));

TEST_F(SplitPageTest, EditsInBothViewsReachTheLayerExactly) {
    devsim::Device& split = plugSplit();
    // Layer 2 starts empty, so both edits must add new records.
    writeLayer(split, 1, layerBlock({}));
    CDorlaniteDlg& page = openPage();
    ASSERT_TRUE(selectLayer(page, CDorlaniteDlg::IDC_LAYER2));

    // A sends B; in the Fn view, 7 sends FN+A (Volume-).
    editKey(page, kKeyA, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyB); });
    click(page, CDorlaniteDlg::IDC_FN_KEY);
    EXPECT_TRUE(page.FnView());
    // In the Fn view the picker takes Fn, then A; this is stored as an Fn record sending {0, A}.
    editKey(page, kKey7, [](CSplitKeyboard& picker) {
        clickPickerKey(picker, SPLIT_FN_KEY);
        clickPickerKey(picker, kKeyA);
    });
    EXPECT_EQ(page.KeyButton(kKeyA)->Look().lowerText, QStringLiteral("B"));
    EXPECT_EQ(page.KeyButton(kKey7)->Look().iconId, 166u);
    EXPECT_TRUE(page.HasChanges());

    SplitReprogramBlock expected = layerBlock({{kKeyA, false, {kKeyB}}, {kKey7, true, {0, kKeyA}}});
    // Only the records are compared before apply; after apply the whole block in flash must match,
    // head included.
    EXPECT_EQ(page.WorkingBlock().Records, expected.Records);

    ASSERT_TRUE(apply(page));
    EXPECT_FALSE(page.HasChanges());
    EXPECT_EQ(flashLayer(split, 1), expected);
    // Exactly one finished write reached the device for the apply.
    EXPECT_EQ(split.finishCount(), 1u);
}

TEST_F(SplitPageTest, ACancelledPickerChangesNothing) {
    plugSplit();
    CDorlaniteDlg& page = openPage();
    const SplitReprogramBlock before = page.WorkingBlock();
    // The final false cancels the picker instead of accepting it.
    editKey(
        page, kKeyA, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyB); }, false);
    EXPECT_EQ(page.WorkingBlock(), before);
    EXPECT_EQ(page.KeyButton(kKeyA)->Look().lowerText, QStringLiteral("A"));
}

TEST_F(SplitPageTest, AKeyThatNeedsANewRecordInAFullLayerIsToldAndKeepsItsFace) {
    // Every key but the last has its normal record, the first fifteen an Fn one too: 100.
    std::vector<LayerRecord> records;
    for (std::size_t key = SPLIT_FIRST_REMAPPABLE_KEY; key + 1 < SPLIT_KEY_COUNT; ++key)
        records.push_back({key, false, {kKeyA}});
    for (std::size_t key = SPLIT_FIRST_REMAPPABLE_KEY; records.size() < SPLIT_REMAP_RECORD_COUNT; ++key)
        records.push_back({key, true, {kKeyA}});
    devsim::Device& split = plugSplit();
    writeLayer(split, 0, layerBlock(records));
    CDorlaniteDlg& page = openPage();
    const SplitReprogramBlock full = page.WorkingBlock();
    ASSERT_EQ(full.Count, SPLIT_REMAP_RECORD_COUNT);
    // The last key is the only one without a normal record, so editing it needs a new record in a
    // layer that is already full.
    const std::size_t lastKey = SPLIT_KEY_COUNT - 1;
    const QString face = page.KeyButton(lastKey)->Look().lowerText;

    // The full-layer message is expected. Block, change flag and key face must all stay as they
    // were.
    prompts->expectMessage(RecordEditMessage(SPLIT_RECORD_LAYOUT, RecordEdit::Full));
    editKey(page, lastKey, [](CSplitKeyboard& picker) { clickPickerKey(picker, kKeyB); });
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.WorkingBlock(), full);
    EXPECT_FALSE(page.HasChanges());
    EXPECT_EQ(page.KeyButton(lastKey)->Look().lowerText, face);
}

TEST_F(SplitPageTest, ResetWritesAnEmptyLayerWithItsMagic) {
    devsim::Device& split = plugSplit();
    writeLayer(split, 0, layerBlock({{kKeyA, false, {kKeyB}}}));
    CDorlaniteDlg& page = openPage();
    ASSERT_EQ(page.RecordCount(), 1);

    // RESET writes layerBlock({}), an empty layer that still carries its magic, and the page shows
    // plain faces again.
    clickAndWaitForWrite(page, CDorlaniteDlg::IDC_RESET);
    EXPECT_EQ(flashLayer(split, 0), layerBlock({}));
    EXPECT_EQ(page.KeyButton(kKeyA)->Look().lowerText, QStringLiteral("A"));
    EXPECT_FALSE(page.HasChanges());
}

TEST_F(SplitPageTest, OpensInTheBootLoaderAndChecksTheFirmwareAtOnce) {
    // In the boot loader the page asks the update server at once and reads no layer; the version
    // stays at zero.
    plugSplit(devsim::Mode::BootLoader);
    CDorlaniteDlg& page = openPage(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests() > 0; }, kPatienceMs));
    EXPECT_TRUE(page.UpdateTarget().bUpdatePending);
    EXPECT_EQ(page.ReadsDone(), 0);
    EXPECT_EQ(page.FirmwareVersionText(), QStringLiteral("FW Ver 0.00"));
}

TEST_F(SplitPageTest, OpensWithoutAKeyboardAndReadsNothing) {
    // With no keyboard there is no read and no server request, and the non-ISO picture is shown.
    CDorlaniteDlg& page = openPage(false);
    hubtest::settle();
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.ReadsDone(), 0);
    EXPECT_EQ(page.FirmwareVersionText(), QStringLiteral("FW Ver 0.00"));
    EXPECT_FALSE(page.KeyButton(SPLIT_ISO_EXTRA_KEY)->isVisible());
    EXPECT_EQ(server.requests(), 0);
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(SplitPageTest, EscapeDoesNotEndThePage) {
    CDorlaniteDlg& page = openPage(false);
    // Escape must neither close the page nor end the hub.
    QTest::keyClick(&page, Qt::Key_Escape);
    hubtest::settle();
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(hub().IsEnded());
}

} // namespace
} // namespace splittest
