// A write record of the older naming (one per model, without unit fields) for the profile table,
// with the model's kept table beside it: the record may be any mouse's, so a mouse with a serial
// number is repaired as one without: the kept table is offered, asked first with No as the
// default; No writes nothing, and the next change writes the table as the mouse holds it.
#include "device/block_write_record.h"
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/advanced_values.h"
#include "mouse/kept_profile_table.h"
#include "mouse/ui/mouse_advanced_page.h"
#include "platform/safe_file.h"

namespace mousetest {
namespace {

using devsim::Product;

const QString kMayBeAnother = QStringLiteral("may be another mouse's");

struct OlderRecordCase {
    const char* name;
    MouseRow row;
};

const OlderRecordCase kOlderRecordCases[] = {
    {"Harvex", {Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX}},
    {"Jostrel", {Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL, PAGE_INDEX_JOSTREL}}};

// Profiles other than a fresh mouse's, so that a table taken from the wrong place shows.
ProfileTable profilesOf(ProfileTable table, DWORD dpiBase) {
    for (std::size_t slot = 1; slot < PROFILE_SLOT_COUNT; ++slot) {
        table.slotRecords[slot].settings.DpiX[2] = static_cast<DWORD>(dpiBase + 100 * slot);
        table.slotRecords[slot].tail[7] = static_cast<BYTE>(dpiBase / 100 + slot);
    }
    return table;
}

class MouseOlderRecordTest : public MouseTest, public testing::WithParamInterface<OlderRecordCase> {};

TEST_P(MouseOlderRecordTest, AMouseWithASerialNumberIsAskedAndNoWritesNothing) {
    const MouseRow& row = GetParam().row;
    const MouseModelParams& params = mouseModelParams(row.model);
    const QString folder = platform::documentsDataFolder();
    const QString modelKept = keptProfileTablePath(folder, HID_VID, params.productId);
    ASSERT_TRUE(platform::saveFileWhole(
                    QStringLiteral("%1/BlockWrite_%2.rec")
                        .arg(folder, blockFileKey(params.deviceId(), blockPlaceOf(PROFILE_TABLE_SEQUENCE))),
                    QByteArrayLiteral("\n"))
                    .isEmpty());

    devsim::Device& mouse = bus.simulator().addUnpluggedDevice(row.product);
    mouse.setSerialNumber("S1");
    // What a cut write of the older program left: the table's pieces from the 10th on erased.
    ProfileTableImage image = profilesOf(tableOf(mouse), 2000).encode();
    std::fill(image.begin() + 10 * FLASH_PIECE_MAX, image.end(), 0xFF);
    const ProfileTable cut = ProfileTable::decode(image);
    const ProfileTable kept = profilesOf(tableOf(mouse), 3000);
    setTable(mouse, cut);
    ASSERT_TRUE(saveKeptProfileTable(modelKept, kept));
    mouse.setRegister(MOUSEREG_DPI_STAGE, cut.slotRecords[0].settings.DpiStage);
    mouse.plugIn();
    DeviceWatcher::Instance().Poll();

    prompts->expectMessage(kMayBeAnother, platform::PromptAnswer::No);
    MouseModelDlg& window = open(row);
    ASSERT_TRUE(waitToldAndIdle());
    const QStringList texts = prompts->texts();
    ASSERT_EQ(texts.filter(kMayBeAnother).size(), 1) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        prompts->buttons().at(static_cast<std::size_t>(texts.indexOf(texts.filter(kMayBeAnother).front()))),
        platform::PromptButtons::YesNoDefaultNo);

    // No: the window shows the mouse as it is and writes nothing, neither at once nor at the
    // Status tab's refresh and poll.
    showTab(ids(row).tabStatus);
    const int ticks = window.StatusPollTicks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.StatusPollTicks() >= ticks + 3; }, kPatienceMs));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(tableOf(mouse), cut);
    EXPECT_EQ(mouse.finishCount(), 0u);
    EXPECT_EQ(window.WritesDone(), 0);
    const std::vector<BYTE> codes = sentCodes();
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 0);
    EXPECT_EQ(count(codes, HIDCMD_WRITE), 0);
    EXPECT_EQ(count(codes, HIDCMD_MOUSE_COMMIT), 0);
    EXPECT_EQ(window.DeviceSettings(), cut.slotRecords[0].settings);
    EXPECT_EQ(texts.filter(kMayBeAnother).size(), prompts->texts().filter(kMayBeAnother).size());

    // The next change goes over the table as the mouse holds it, never over the model's kept
    // one, and what it wrote is kept as this mouse's own, the model's kept table left as it was.
    showTab(ids(row).tabAdvanced);
    const std::size_t distance = cut.slotRecords[0].settings.LiftOffCode == LIFT_OFF_CODES[0] ? 1 : 0;
    window.AdvancedPage()->OnLiftOffCommand(LIFT_OFF_COMMANDS[distance]);
    ASSERT_TRUE(waitForWrites(1));
    const ProfileTable after = tableOf(mouse);
    EXPECT_EQ(after.slotRecords[0].settings.LiftOffCode, LIFT_OFF_CODES[distance]);
    expectProfileSlotsOf(after, cut);
    EXPECT_EQ(after.ownerId(), cut.ownerId());
    EXPECT_EQ(loadKeptProfileTable(modelKept), kept);
    EXPECT_EQ(loadKeptProfileTable(unitFilePath(modelKept, QStringLiteral("S1"))), after);
}

INSTANTIATE_TEST_SUITE_P(Mice, MouseOlderRecordTest, testing::ValuesIn(kOlderRecordCases),
                         [](const testing::TestParamInfo<OlderRecordCase>& each) { return each.param.name; });

} // namespace
} // namespace mousetest
