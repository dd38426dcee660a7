// Two keypads without serial numbers set up alike, A's write cut short and B plugged in its
// place: B's whole map is B's; a B whose map mixes A's old and new bytes is asked about, and a
// No leaves it B's own.
#include "keypad_fixture.h"
#include "keypads/keypad_menu_commands.h"
#include "platform/data_folder.h"

namespace keypadtest {
namespace {

class KeyMapTwinsTest : public KeypadPageTest, public testing::WithParamInterface<KeypadCase> {
protected:
    ~KeyMapTwinsTest() override { forgetRecordsAndCopies(); }
    // What this test's cut writes left in the data folder stays out of the tests after it.
    static void forgetRecordsAndCopies() {
        QDir data(platform::documentsDataFolder());
        for (const QString& name : data.entryList(
                 {QStringLiteral("BlockWrite_*.rec"), QStringLiteral("KeptBlock_*.bin")}, QDir::Files))
            data.remove(name);
    }
    devsim::Device& twin(const KeypadBlockImage& map) {
        devsim::Device& device = bench.simulator().addUnpluggedDevice(productOf(GetParam().kind));
        device.setSerialNumber({});
        device.writeFlash(REGION_DATAFLASH, keypadModel(GetParam().kind).layerAddresses[0], map);
        return device;
    }
    static void plugIn(devsim::Device& device) {
        device.plugIn();
        DeviceWatcher::Instance().Poll();
    }
    static void unplug(devsim::Device& device) {
        device.unplug();
        DeviceWatcher::Instance().Poll();
    }
    qsizetype toldWith(const QString& part) { return prompts->texts().filter(part).size(); }
};

TEST_P(KeyMapTwinsTest, AWholeMapIsReadAsItIsAndAMixedOneDeclinedStaysTheUnitsOwn) {
    const KeypadKind kind = GetParam().kind;
    const DWORD address = keypadModel(kind).layerAddresses[0];
    const KeypadBlockImage mapA = keyMap(kind, {{3, functionTarget(KeypadFunction::VolumeUp)},
                                                {4, functionTarget(KeypadFunction::VolumeUp)},
                                                {5, functionTarget(KeypadFunction::VolumeUp)}});
    devsim::Device& a = twin(mapA);
    devsim::Device& b = twin(mapA);
    plugIn(a);
    prompts->allowMessages();
    open(kind);

    // A's edit of key 0 is cut after the erase and 9 pieces.
    devsim::Faults faults;
    faults.disconnectAfterReports = 10;
    a.setFaults(faults);
    chooseFromMenu(0, ID_KEYPAD_VOLUME_UP);
    const std::vector<BYTE> written = bytes(page().WorkingBlock().encode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.present(); }, kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, kPatienceMs));
    ASSERT_TRUE(IsCutKeyMapBlock(flash(a, address), keypadKeyMapLayout(kind)));
    const qsizetype toldBeforeB = prompts->texts().size();

    // B holds what A held before the write: it is read as it is, asked about and written never.
    plugIn(b);
    ASSERT_TRUE(waitForLoads(2));
    EXPECT_FALSE(page().FoundCutKeyMap());
    EXPECT_EQ(bytes(page().DeviceBlock().encode()), bytes(mapA));
    EXPECT_EQ(bytes(page().WorkingBlock().encode()), bytes(mapA));
    EXPECT_EQ(prompts->texts().size(), toldBeforeB) << prompts->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.finishCount(), 0u);
    EXPECT_EQ(flash(b, address), bytes(mapA));

    // B again, its whole map now A's old head over A's new records: the cut is asked about,
    // with No as the default.
    unplug(b);
    std::vector<BYTE> mixed = written;
    const std::size_t head = keypadKeyMapLayout(kind).recordsOffset;
    std::copy_n(mapA.begin(), head, mixed.begin());
    ASSERT_NE(mixed, bytes(mapA));
    ASSERT_NE(mixed, written);
    b.writeFlash(REGION_DATAFLASH, address, mixed);
    prompts->answerWhenever(QStringLiteral("may be another keypad"), platform::PromptAnswer::No);
    plugIn(b);
    ASSERT_TRUE(waitForLoads(3));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return toldWith(QStringLiteral("may be another keypad")) == 1; }, kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, kPatienceMs));
    const QStringList texts = prompts->texts();
    const auto asked = static_cast<std::size_t>(
        texts.indexOf(texts.filter(QStringLiteral("may be another keypad")).front()));
    EXPECT_EQ(prompts->buttons().at(asked), platform::PromptButtons::YesNoDefaultNo);

    // No: nothing is written, and the page shows B's map as read.
    EXPECT_EQ(b.finishCount(), 0u);
    EXPECT_EQ(flash(b, address), mixed);
    EXPECT_EQ(bytes(page().WorkingBlock().encode()), mixed);
    EXPECT_EQ(bytes(page().DeviceBlock().encode()), mixed);

    // The next edit writes B's own map with that edit only: nothing of A's key 0.
    const int writes = page().WriteCount();
    chooseFromMenu(1, ID_KEYPAD_MUTE);
    ASSERT_TRUE(waitForWrites(writes + 1));
    ASSERT_TRUE(page().LastWriteOk());
    const KeypadBlockImage expected = keyMap(kind, {{3, functionTarget(KeypadFunction::VolumeUp)},
                                                    {4, functionTarget(KeypadFunction::VolumeUp)},
                                                    {5, functionTarget(KeypadFunction::VolumeUp)},
                                                    {1, functionTarget(KeypadFunction::Mute)}});
    EXPECT_EQ(flash(b, address), bytes(expected));
    EXPECT_EQ(b.finishCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeyMapTwinsTest, testing::ValuesIn(kBothKeypads));

} // namespace
} // namespace keypadtest
