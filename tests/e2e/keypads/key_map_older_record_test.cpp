// A write record of the older naming (one per model's block, without unit fields) in the data
// folder and no kept map: such a record is not read, so a keypad holding whole maps, with a
// serial number or without, is read as it is; every box answered with its default writes nothing.
#include "device/block_write_record.h"
#include "keypad_fixture.h"
#include "platform/data_folder.h"
#include "platform/safe_file.h"

namespace keypadtest {
namespace {

// An empty serialNumber makes the simulated keypad report none.
struct OlderRecordCase {
    const char* name;
    KeypadKind kind;
    const char* serialNumber;
};

const OlderRecordCase kOlderRecordCases[] = {{"NumPad_Serial", KeypadKind::NumPad, "N1"},
                                             {"NumPad_NoSerial", KeypadKind::NumPad, ""},
                                             {"BleNumPad_Serial", KeypadKind::BleNumPad, "Q1"},
                                             {"BleNumPad_NoSerial", KeypadKind::BleNumPad, ""}};

class KeyMapOlderRecordTest : public KeypadPageTest, public testing::WithParamInterface<OlderRecordCase> {
protected:
    // Records and kept copies are removed before and after each case, so no case sees another's
    // files; the destructor closes the page first.
    KeyMapOlderRecordTest() { forgetRecordsAndCopies(); }
    ~KeyMapOlderRecordTest() override {
        closePage();
        forgetRecordsAndCopies();
    }
    // Only plain files matching the write-record and kept-block patterns are removed from the
    // documents data folder.
    static void forgetRecordsAndCopies() {
        QDir data(platform::documentsDataFolder());
        for (const QString& name : data.entryList(
                 {QStringLiteral("BlockWrite_*.rec"), QStringLiteral("KeptBlock_*.bin")}, QDir::Files))
            data.remove(name);
    }
};

TEST_P(KeyMapOlderRecordTest, WholeMapsAreReadAsTheyAreAndNothingIsWritten) {
    const KeypadKind kind = GetParam().kind;
    const KeypadModel& model = keypadModel(kind);
    const QString folder = platform::documentsDataFolder();
    // The keypad is added unplugged, so its serial number, flash and records are in place before
    // the page can see it.
    devsim::Device& keypad = bench.simulator().addUnpluggedDevice(productOf(kind));
    keypad.setSerialNumber(GetParam().serialNumber);
    std::vector<KeypadBlockImage> maps;
    for (std::size_t layer = 0; layer < model.layerCount; ++layer) {
        // Each layer gets its own map, with Mute on key layer+2 and Volume Up on key layer+3; for
        // example, layer 0 uses keys 2 and 3.
        maps.push_back(keyMap(kind, {{layer + 2, functionTarget(KeypadFunction::Mute)},
                                     {layer + 3, functionTarget(KeypadFunction::VolumeUp)}}));
        keypad.writeFlash(REGION_DATAFLASH, model.layerAddresses[layer], maps.back());
        // One record per layer, holding only a newline and named from the model's application id
        // and the layer's place; the assertion expects an empty result from saveFileWhole.
        ASSERT_TRUE(platform::saveFileWhole(
                        QStringLiteral("%1/BlockWrite_%2.rec")
                            .arg(folder, blockFileKey(model.applicationId, keypadLayerPlace(kind, layer))),
                        QByteArrayLiteral("\n"))
                        .isEmpty());
    }
    keypad.plugIn();
    // Polling at once lets the watcher see the keypad before the page opens.
    DeviceWatcher::Instance().Poll();
    prompts->answerWithDefaults();
    open(kind);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, kPatienceMs));

    EXPECT_TRUE(prompts->texts().filter(QStringLiteral("damaged")).isEmpty())
        << prompts->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(page().FoundCutKeyMap());
    EXPECT_EQ(keypad.finishCount(), 0u);
    // Neither an erase nor a write reached the keypad.
    EXPECT_TRUE(bench.sent(HIDCMD_ERASE).empty());
    EXPECT_TRUE(bench.sent(HIDCMD_WRITE).empty());
    for (std::size_t layer = 0; layer < model.layerCount; ++layer) {
        EXPECT_EQ(flash(keypad, model.layerAddresses[layer]), bytes(maps[layer])) << layer;
        EXPECT_EQ(bytes(page().LayerBlock(layer).encode()), bytes(maps[layer])) << layer;
    }
    // Working and device blocks are equal, so no edit is left unapplied.
    EXPECT_EQ(bytes(page().WorkingBlock().encode()), bytes(page().DeviceBlock().encode()));
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeyMapOlderRecordTest, testing::ValuesIn(kOlderRecordCases),
                         [](const testing::TestParamInfo<OlderRecordCase>& each) { return each.param.name; });

} // namespace
} // namespace keypadtest
