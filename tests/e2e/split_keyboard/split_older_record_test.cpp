// A write record of the older naming (one per model's block, without unit fields) in the data
// folder and no kept layer: such a record is not read, so a split keyboard holding a whole
// layer, with a serial number or without, is read as it is; every box answered with its
// default writes nothing.
#include "device/block_write_record.h"
#include "platform/data_folder.h"
#include "platform/safe_file.h"
#include "split_fixture.h"

namespace splittest {
namespace {

struct OlderRecordCase {
    const char* name;
    const char* serialNumber;
};

const OlderRecordCase kOlderRecordCases[] = {{"Serial", "D1"}, {"NoSerial", ""}};

class SplitOlderRecordTest : public SplitPageTest, public testing::WithParamInterface<OlderRecordCase> {
protected:
    SplitOlderRecordTest() { forgetRecordsAndCopies(); }
    ~SplitOlderRecordTest() override { forgetRecordsAndCopies(); }
    static void forgetRecordsAndCopies() {
        QDir data(platform::documentsDataFolder());
        for (const QString& name : data.entryList(
                 {QStringLiteral("BlockWrite_*.rec"), QStringLiteral("KeptBlock_*.bin")}, QDir::Files))
            data.remove(name);
    }
    // Flash erases and pieces that reached the keyboard.
    int flashReports() {
        int reports = 0;
        for (const devsim::TranscriptEntry& entry : bus.simulator().transcript()) {
            if (entry.toDevice && !entry.isNote() && entry.size >= 2 &&
                (entry.report[1] == HIDCMD_ERASE || entry.report[1] == HIDCMD_WRITE))
                ++reports;
        }
        return reports;
    }
};

TEST_P(SplitOlderRecordTest, TheWholeLayerIsReadAsItIsAndNothingIsWritten) {
    std::vector<LayerRecord> records;
    for (std::size_t key = 10; key < 30; ++key)
        records.push_back({key, key % 2 == 0, {50}});
    const SplitReprogramBlock layer = layerBlock(records);
    const DeviceId split = makeDeviceId(HID_VID, PID_DORLANITE);
    for (int each = 0; each < SPLIT_LAYER_COUNT; ++each) {
        ASSERT_TRUE(platform::saveFileWhole(
                        QStringLiteral("%1/BlockWrite_%2.rec")
                            .arg(platform::documentsDataFolder(), blockFileKey(split, splitLayerPlace(each))),
                        QByteArrayLiteral("\n"))
                        .isEmpty());
    }
    devsim::Device& device = bus.simulator().addUnpluggedDevice(devsim::Product::Split);
    device.setSerialNumber(GetParam().serialNumber);
    auto info = device.infoBlock();
    info[0] = 104;
    device.setInfoBlock(info);
    writeLayer(device, 0, layer);
    device.plugIn();
    DeviceWatcher::Instance().Poll();

    prompts->answerWithDefaults();
    CDorlaniteDlg& page = openPage();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return !page.IsApplying();
        },
        kPatienceMs));

    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(page.CutKeyMapsFound(), 0);
    EXPECT_EQ(page.RecordCount(), static_cast<WORD>(records.size()));
    EXPECT_FALSE(page.HasChanges());
    EXPECT_EQ(device.finishCount(), 0u);
    EXPECT_EQ(flashReports(), 0);
    EXPECT_EQ(flashLayer(device, 0), layer);
}

INSTANTIATE_TEST_SUITE_P(Split, SplitOlderRecordTest, testing::ValuesIn(kOlderRecordCases),
                         [](const testing::TestParamInfo<OlderRecordCase>& each) { return each.param.name; });

} // namespace
} // namespace splittest
