// A write record of the older naming (one per model, without unit fields) in the data folder,
// with the model's kept map beside it: the record may be any keypad's, so the keypad's map is
// taken as cut and the kept map offered, with or without a serial number, asked first with No
// as the default, and a No writes nothing.
#include "device/kept_block.h"
#include "device/keymap_block_check.h"
#include "keypad_fixture.h"
#include "platform/data_folder.h"
#include "platform/safe_file.h"

namespace keypadtest {
namespace {

struct OlderRecordCase {
    const char* name;
    KeypadKind kind;
    const char* serialNumber;
};

const OlderRecordCase kOlderRecordCases[] = {{"NumPad_Serial", KeypadKind::NumPad, "N1"},
                                             {"NumPad_NoSerial", KeypadKind::NumPad, ""},
                                             {"BleNumPad_Serial", KeypadKind::BleNumPad, "Q1"}};

class KeyMapOlderRecordTest : public KeypadPageTest, public testing::WithParamInterface<OlderRecordCase> {
protected:
    KeyMapOlderRecordTest() { forgetRecordsAndCopies(); }
    ~KeyMapOlderRecordTest() override {
        closePage();
        forgetRecordsAndCopies();
    }
    static void forgetRecordsAndCopies() {
        QDir data(platform::documentsDataFolder());
        for (const QString& name : data.entryList(
                 {QStringLiteral("BlockWrite_*.rec"), QStringLiteral("KeptBlock_*.bin")}, QDir::Files))
            data.remove(name);
    }
    qsizetype toldWith(const QString& part) { return prompts->texts().filter(part).size(); }
};

TEST_P(KeyMapOlderRecordTest, TheKeptMapIsOfferedWithNoAsTheDefaultAndNoWritesNothing) {
    const KeypadKind kind = GetParam().kind;
    const KeypadModel& model = keypadModel(kind);
    const BlockPlace place = keypadLayerPlace(kind, 0);
    const KeypadBlockImage own = keyMap(kind, {{2, functionTarget(KeypadFunction::Mute)}});
    const KeypadBlockImage kept = keyMap(
        kind, {{3, functionTarget(KeypadFunction::VolumeUp)}, {4, functionTarget(KeypadFunction::VolumeUp)}});
    const QString folder = platform::documentsDataFolder();
    ASSERT_TRUE(
        platform::saveFileWhole(
            QStringLiteral("%1/BlockWrite_%2.rec").arg(folder, blockFileKey(model.applicationId, place)),
            QByteArrayLiteral("\n"))
            .isEmpty());
    ASSERT_TRUE(saveKeptBlock(keptBlockPath(folder, {model.applicationId, {}}, place), bytes(kept)));

    devsim::Device& keypad = bench.simulator().addUnpluggedDevice(productOf(kind));
    keypad.setSerialNumber(GetParam().serialNumber);
    keypad.writeFlash(REGION_DATAFLASH, model.layerAddresses[0], own);
    keypad.plugIn();
    DeviceWatcher::Instance().Poll();
    prompts->allowMessages();
    prompts->answerWhenever(QStringLiteral("may be another keypad"), platform::PromptAnswer::No);
    open(kind);

    const QString damaged = CutKeyMapText(QStringLiteral("keypad"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toldWith(damaged) == 1 && settled(); }, kPatienceMs));
    const QStringList texts = prompts->texts();
    const auto told = static_cast<std::size_t>(texts.indexOf(texts.filter(damaged).front()));
    ASSERT_TRUE(texts.at(static_cast<qsizetype>(told)).contains(QStringLiteral("may be another keypad")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompts->buttons().at(told), platform::PromptButtons::YesNoDefaultNo);

    // No: nothing is written, and the page shows the keypad's own map as read.
    EXPECT_EQ(keypad.finishCount(), 0u);
    EXPECT_EQ(flash(keypad, model.layerAddresses[0]), bytes(own));
    EXPECT_EQ(bytes(page().WorkingBlock().encode()), bytes(own));
    EXPECT_EQ(bytes(page().DeviceBlock().encode()), bytes(own));
    EXPECT_EQ(toldWith(damaged), 1);
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeyMapOlderRecordTest, testing::ValuesIn(kOlderRecordCases),
                         [](const testing::TestParamInfo<OlderRecordCase>& each) { return each.param.name; });

} // namespace
} // namespace keypadtest
