// Two keypads of one model, A cut short and B plugged in its place: B is never taken for A.
#include "device/block_write_record.h"
#include "keypad_fixture.h"
#include "keypads/keypad_menu_commands.h"
#include "platform/data_folder.h"
#include "platform/safe_file.h"

namespace keypadtest {
namespace {

struct UnitsCase {
    const char* name;
    KeypadKind kind;
    bool serialNumbers;
    bool restart; // the program ends after the cut and after B, and starts again over its data
};

std::ostream& operator<<(std::ostream& out, const UnitsCase& each) {
    return out << each.name;
}

const UnitsCase kUnitsCases[] = {
    {"NumPad_Serials", KeypadKind::NumPad, true, false},
    {"NumPad_Serials_Restart", KeypadKind::NumPad, true, true},
    {"NumPad_NoSerials", KeypadKind::NumPad, false, false},
    {"NumPad_NoSerials_Restart", KeypadKind::NumPad, false, true},
    {"BleNumPad_Serials", KeypadKind::BleNumPad, true, false},
    {"BleNumPad_Serials_Restart", KeypadKind::BleNumPad, true, true},
    {"BleNumPad_NoSerials", KeypadKind::BleNumPad, false, false},
    {"BleNumPad_NoSerials_Restart", KeypadKind::BleNumPad, false, true},
};

class KeyMapUnitsTest : public KeypadPageTest, public testing::WithParamInterface<UnitsCase> {
protected:
    devsim::Device& unit(const std::string& serial, const KeypadBlockImage& map) {
        const UnitsCase& each = GetParam();
        devsim::Device& device = bench.simulator().addUnpluggedDevice(productOf(each.kind));
        device.setSerialNumber(each.serialNumbers ? serial : std::string());
        device.writeFlash(REGION_DATAFLASH, keypadModel(each.kind).layerAddresses[0], map);
        return device;
    }
    void plugIn(devsim::Device& device) {
        device.plugIn();
        DeviceWatcher::Instance().Poll();
    }
    // The page reads the keypad that came: a new one after a restart.
    void readAgain(int loads) {
        if (GetParam().restart) {
            closePage();
            open(GetParam().kind);
            return;
        }
        ASSERT_TRUE(waitForLoads(loads));
    }
    bool told(const QString& part) { return prompts->texts().join(QLatin1Char('\n')).contains(part); }
};

TEST_P(KeyMapUnitsTest, AnotherKeypadOfTheModelIsLeftAsItIsAndTheCutOneIsStillRepaired) {
    const KeypadKind kind = GetParam().kind;
    const DWORD address = keypadModel(kind).layerAddresses[0];
    const KeypadBlockImage mapA = keyMap(kind, {{1, functionTarget(KeypadFunction::VolumeUp)},
                                                {2, functionTarget(KeypadFunction::VolumeUp)},
                                                {3, functionTarget(KeypadFunction::VolumeUp)}});
    const KeypadBlockImage mapB =
        keyMap(kind, {{4, functionTarget(KeypadFunction::Mute)}, {5, functionTarget(KeypadFunction::Mute)}});
    devsim::Device& a = unit("A1", mapA);
    devsim::Device& b = unit("B2", mapB);
    plugIn(a);
    prompts->allowMessages();
    KeypadPage& first = open(kind);
    ASSERT_EQ(bytes(first.DeviceBlock().encode()), bytes(mapA));

    // The erase and 9 pieces arrive; A goes away before piece 10.
    devsim::Faults faults;
    faults.disconnectAfterReports = 10;
    a.setFaults(faults);
    chooseFromMenu(0, ID_KEYPAD_VOLUME_UP);
    const KeypadReprogramBlock writing = page().WorkingBlock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.present(); }, kPatienceMs));
    ASSERT_TRUE(IsCutKeyMapBlock(flash(a, address), keypadKeyMapLayout(kind)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, kPatienceMs));
    const qsizetype toldBeforeB = prompts->texts().size();

    // B, whole, is read as it is: nothing is written to it and nothing is called damaged.
    a.setFaults({});
    plugIn(b);
    readAgain(2);
    EXPECT_EQ(bytes(page().DeviceBlock().encode()), bytes(mapB));
    EXPECT_FALSE(page().FoundCutKeyMap());
    EXPECT_EQ(prompts->texts().size(), toldBeforeB) << prompts->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(b.finishCount(), 0u);
    EXPECT_EQ(flash(b, address), bytes(mapB));

    // A comes back and gets what the cut write was writing, or after a restart its last
    // whole map (never B's); a keypad told from others only by its bytes is asked first.
    b.unplug();
    DeviceWatcher::Instance().Poll();
    if (!GetParam().serialNumbers)
        prompts->answerWhenever(QStringLiteral("may be another keypad"), platform::PromptAnswer::Yes);
    if (GetParam().restart)
        closePage();
    plugIn(a);
    if (GetParam().restart)
        open(kind, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().FoundCutKeyMap(); }, kPatienceMs));
    const std::vector<BYTE> repaired = GetParam().restart ? bytes(mapA) : bytes(writing.encode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return flash(a, address) == repaired; }, kPatienceMs));
    EXPECT_EQ(told(QStringLiteral("may be another keypad")), !GetParam().serialNumbers);
    EXPECT_EQ(flash(b, address), bytes(mapB));
    EXPECT_EQ(b.finishCount(), 0u);
}

// Where the data folder cannot keep the write's record or the map's copy, the edit still goes
// to the keypad at once, and the user is told once, before the first write.
class UnsavedSafetyNetTest : public KeypadPageTest, public testing::WithParamInterface<KeypadCase> {};

TEST_P(UnsavedSafetyNetTest, AKeypadEditIsWrittenAfterTheUserWasToldOnce) {
    const KeypadKind kind = GetParam().kind;
    const DWORD address = keypadModel(kind).layerAddresses[0];
    const QString folder = platform::documentsDataFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(platform::saveFileWhole(folder, QByteArrayLiteral("a file where the data folder should be"))
                    .isEmpty());
    ResetUnsavedSafetyNetNoticeForTesting();
    devsim::Device& device = plug(kind);
    prompts->answerWhenever(QStringLiteral("cannot be restored"), platform::PromptAnswer::Ok);
    open(kind);
    const int writesBefore = page().WriteCount();
    const std::size_t finishesBefore = device.finishCount();
    chooseFromMenu(0, ID_KEYPAD_VOLUME_UP);
    ASSERT_TRUE(waitForWrites(writesBefore + 1));
    chooseFromMenu(1, ID_KEYPAD_VOLUME_UP);
    ASSERT_TRUE(waitForWrites(writesBefore + 2));
    EXPECT_EQ(flash(device, address), bytes(page().WorkingBlock().encode()));
    EXPECT_EQ(device.finishCount(), finishesBefore + 2);
    const QStringList told = prompts->texts().filter(QStringLiteral("cannot be restored"));
    ASSERT_EQ(told.size(), 1) << prompts->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompts->texts().indexOf(told.front()), 0) << "told before anything else";
    QFile::remove(folder);
    ResetUnsavedSafetyNetNoticeForTesting();
}

INSTANTIATE_TEST_SUITE_P(Keypads, UnsavedSafetyNetTest, testing::ValuesIn(kBothKeypads));

INSTANTIATE_TEST_SUITE_P(Keypads, KeyMapUnitsTest, testing::ValuesIn(kUnitsCases),
                         [](const testing::TestParamInfo<UnitsCase>& each) { return each.param.name; });

} // namespace
} // namespace keypadtest
