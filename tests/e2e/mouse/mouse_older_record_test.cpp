// A write record of the older naming (one per model's block, without unit fields) for the
// profile table and no kept table: such a record is not read, so a mouse holding a whole
// table, with a serial number or without, is read as it is; every box answered with its
// default writes nothing, neither at the opening nor at the Status tab's refresh and poll.
#include "device/block_write_record.h"
#include "e2e/mouse/mouse_fixture.h"
#include "platform/safe_file.h"

namespace mousetest {
namespace {

using devsim::Product;

struct OlderRecordCase {
    const char* name;
    MouseRow row;
    const char* serialNumber;
};

constexpr MouseRow kHarvex{Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};
constexpr MouseRow kJostrel{Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL, PAGE_INDEX_JOSTREL};

const OlderRecordCase kOlderRecordCases[] = {{"Harvex_Serial", kHarvex, "S1"},
                                             {"Harvex_NoSerial", kHarvex, ""},
                                             {"Jostrel_Serial", kJostrel, "S2"},
                                             {"Jostrel_NoSerial", kJostrel, ""}};

class MouseOlderRecordTest : public MouseTest, public testing::WithParamInterface<OlderRecordCase> {
protected:
    MouseOlderRecordTest() { forgetRecords(); }
    ~MouseOlderRecordTest() override { forgetRecords(); }
    static void forgetRecords() {
        QDir data(platform::documentsDataFolder());
        for (const QString& name : data.entryList({QStringLiteral("BlockWrite_*.rec")}, QDir::Files))
            data.remove(name);
    }
};

TEST_P(MouseOlderRecordTest, TheWholeTableIsReadAsItIsAndNothingIsWritten) {
    const MouseRow& row = GetParam().row;
    const MouseModelParams& params = mouseModelParams(row.model);
    ASSERT_TRUE(platform::saveFileWhole(
                    QStringLiteral("%1/BlockWrite_%2.rec")
                        .arg(platform::documentsDataFolder(),
                             blockFileKey(params.deviceId(), blockPlaceOf(PROFILE_TABLE_SEQUENCE))),
                    QByteArrayLiteral("\n"))
                    .isEmpty());
    devsim::Device& mouse = bus.simulator().addUnpluggedDevice(row.product);
    mouse.setSerialNumber(GetParam().serialNumber);
    const ProfileTable table = distinctProfiles(tableOf(mouse));
    setTable(mouse, table);
    mouse.setRegister(MOUSEREG_DPI_STAGE, table.slotRecords[0].settings.DpiStage);
    mouse.plugIn();
    DeviceWatcher::Instance().Poll();

    prompts->answerWithDefaults();
    MouseModelDlg& window = open(row);
    ASSERT_TRUE(waitIdle());
    showTab(ids(row).tabStatus);
    const int ticks = window.StatusPollTicks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.StatusPollTicks() >= ticks + 3; }, kPatienceMs));
    ASSERT_TRUE(waitIdle());

    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tableOf(mouse), table);
    EXPECT_EQ(mouse.finishCount(), 0u);
    EXPECT_EQ(window.WritesDone(), 0);
    const std::vector<BYTE> codes = sentCodes();
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 0);
    EXPECT_EQ(count(codes, HIDCMD_WRITE), 0);
    EXPECT_EQ(count(codes, HIDCMD_MOUSE_COMMIT), 0);
    EXPECT_EQ(window.DeviceSettings(), table.slotRecords[0].settings);
}

INSTANTIATE_TEST_SUITE_P(Mice, MouseOlderRecordTest, testing::ValuesIn(kOlderRecordCases),
                         [](const testing::TestParamInfo<OlderRecordCase>& each) { return each.param.name; });

} // namespace
} // namespace mousetest
