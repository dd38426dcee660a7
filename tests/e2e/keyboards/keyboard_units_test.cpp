// Two Zephyks, A's key map or macro store write cut short and B plugged in its place: B's
// map and store are read as they are, and A is still repaired afterwards.
#include "device/kept_macro_store.h"
#include "e2e/keyboards/keyboard_page_fixture.h"
#include "macros/device_macro_list.h"
#include "macros/macro_list.h"
#include "macros/ui/macro_dlg.h"
#include "manager_fixture.h"
#include "platform/data_folder.h"
#include "support/units_cases.h"
#include "support/when_shown.h"

namespace kbtest {
namespace {

using devsim::Product;
using macrotest::clickOkWithTheWriteCutAtPiece8;
using macrotest::storeImage;
using macrotest::typing;

// The key whose edit is cut short on A, and the picker entry chosen for it.
constexpr int kA = 64;
constexpr UINT kPickerC = 1049;

using testsupport::kUnitsCases;
using testsupport::UnitsCase;

// Builds a block of count records for keys 0 to count-1, odd keys flagged true, each sending the
// same byte and mask; for count 3 that is keys 0, 1 and 2 flagged false, true, false, with Count
// 3.
FullReprogramBlock recordsSending(int count, int byte, BYTE mask) {
    FullReprogramBlock block = EmptyReprogramBlock();
    for (int key = 0; key < count; ++key)
        block.Records[block.Count++] = record(key, key % 2 == 1, {{byte, mask}});
    return block;
}

// A device macro converted from a typed macro named name with keys keys, so two macros built here
// differ by name and length.
DeviceMacro deviceMacro(const QString& name, int keys) {
    return ConvertToDeviceMacro(typing(name, keys), {});
}

// Each case decides whether units carry serial numbers and whether the program restarts between
// plugging units in.
class KeyboardUnitsTest : public KeyboardPageTest, public testing::WithParamInterface<UnitsCase> {
protected:
    // Removes stored macro images and kept blocks from earlier tests so no repair here can draw on
    // them, then starts with one remembered macro.
    KeyboardUnitsTest() {
        QDir data(platform::documentsDataFolder());
        for (const QString& name : data.entryList(
                 {QStringLiteral("MacroStore_*.bin"), QStringLiteral("KeptBlock_*.bin")}, QDir::Files))
            data.remove(name);
        macrotest::startWithOneRememberedMacro(bench.path(QStringLiteral("macros.mac")));
    }
    // Clears the shared macro lists so the next test starts empty.
    ~KeyboardUnitsTest() override {
        closePage();
        theMacros.clear();
        theDeviceMacros.clear();
    }

    // An unplugged Zephyk whose serial is the given one, or empty when the case runs without
    // serial numbers.
    devsim::Device& unit(const std::string& serial) {
        devsim::Device& device = bench.simulator().addUnpluggedDevice(Product::Zephyk);
        device.setSerialNumber(GetParam().serialNumbers ? serial : std::string());
        return device;
    }
    // The page reads the keyboard that came in; after a restart a new page does.
    void plugInAndRead(devsim::Device& device) {
        // Without a restart, waits until the page has dropped the unit that left, so the
        // waitLoaded below reflects the new unit's read.
        if (GetParam().restart)
            closePage();
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return !page().IsLoaded(); }, kPatienceMs));
        device.plugIn();
        DeviceWatcher::Instance().Poll();
        if (GetParam().restart) {
            // The device macro list is emptied before the new page opens, so what it holds
            // afterwards comes from this unit.
            theDeviceMacros.clear();
            openPage();
        }
        ASSERT_TRUE(waitLoaded());
    }
    void unplug(devsim::Device& device) {
        device.unplug();
        DeviceWatcher::Instance().Poll();
    }
    // Reads back as many bytes as the image of macros has, so the result compares byte for byte
    // with storeImage(macros).
    std::vector<BYTE> store(devsim::Device& device, const std::vector<DeviceMacro>& macros) const {
        return device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR,
                                static_cast<std::uint32_t>(storeImage(macros).size()));
    }
    qsizetype toldWith(const QString& part) { return prompts->texts().filter(part).size(); }
};

TEST_P(KeyboardUnitsTest, TheKeyMapOfAnotherKeyboardIsLeftAsItIsAndTheCutOneIsStillRepaired) {
    // A and B hold different counts and different bytes, so any record of A's in B's map, or B's
    // in A's, makes the comparisons fail.
    const FullReprogramBlock mapA = recordsSending(100, 3, 0x08);
    const FullReprogramBlock mapB = recordsSending(30, 5, 0x02);
    devsim::Device& a = unit("A1");
    devsim::Device& b = unit("B2");
    a.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, mapA.encode());
    b.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, mapB.encode());
    a.plugIn();
    DeviceWatcher::Instance().Poll();
    openPage();
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(page().DeviceBlock(), mapA);

    // The erase and 39 pieces arrive; A goes away before piece 40.
    devsim::Faults faults;
    faults.disconnectAfterReports = 40;
    a.setFaults(faults);
    pickFor(kA, {kPickerC});
    // The block the cut write carried, with its magic set; A is expected to be written with it
    // when no restart came between.
    FullReprogramBlock writing = page().WorkBlock();
    SetReprogramMagic(writing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.present(); }, kPatienceMs));
    ASSERT_TRUE(IsCutKeyMapBlock(flashBlock(a), FULL_KEYMAP_LAYOUT));
    // Faults are cleared so A answers normally when it comes back.
    a.setFaults({});

    plugInAndRead(b);
    EXPECT_FALSE(page().FoundCutKeyMap());
    EXPECT_EQ(page().DeviceBlock(), mapB);
    EXPECT_EQ(flashBlock(b), mapB.encode());
    EXPECT_EQ(b.finishCount(), 0u);
    // B's map is whole, so no damage is told for it.
    EXPECT_EQ(toldWith(QStringLiteral("damaged")), 0) << prompts->texts().join('|').toStdString();

    // A comes back and is offered what the cut write was writing, or after a restart its
    // last whole map; never B's.
    unplug(b);
    prompts->answerWhenever(QStringLiteral("Write the key map shown here"), platform::PromptAnswer::Yes);
    plugInAndRead(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().FoundCutKeyMap(); }, kPatienceMs));
    ASSERT_TRUE(waitFlash(a, GetParam().restart ? mapA : writing));
    // The repair of A leaves B's flash and finish count untouched.
    EXPECT_EQ(flashBlock(b), mapB.encode());
    EXPECT_EQ(b.finishCount(), 0u);
}

TEST_P(KeyboardUnitsTest, TheMacroStoreOfAnotherKeyboardIsLeftAsItIsAndTheCutOneIsStillRepaired) {
    const std::vector<DeviceMacro> alpha{deviceMacro(QStringLiteral("Alpha"), 20)};
    const std::vector<DeviceMacro> gamma{deviceMacro(QStringLiteral("Gamma"), 10),
                                         deviceMacro(QStringLiteral("Delta"), 12)};
    devsim::Device& a = unit("A1");
    devsim::Device& b = unit("B2");
    a.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, storeImage(alpha));
    b.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, storeImage(gamma));
    a.plugIn();
    DeviceWatcher::Instance().Poll();
    openPage();
    ASSERT_TRUE(waitLoaded());
    // Waits for the info worker to stop before comparing the device macro list with A's store.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !page().IsWorkerRunning(FullKeyboardPage::kInfoWorker); }, kPatienceMs));
    ASSERT_EQ(theDeviceMacros, alpha);

    // A's store write of Alpha and Beta is cut at piece 8; then A goes away.
    bool ran = false;
    // Runs when the macro dialog is shown by the click below; ran proves it ran.
    testsupport::whenShown<CMacroDlg>([&](CMacroDlg& manager) {
        ran = true;
        manager.MacroList().setCurrentRow(0);
        manager.Button(CMacroDlg::IDC_MACRO_TO_DEVICE)->click();
        clickOkWithTheWriteCutAtPiece8(manager, a, prompts);
        // The cut is told at the close as well; left as it is there.
        prompts->expectMessage(QStringLiteral("Write back the macro"), platform::PromptAnswer::No);
        // The dialog may already have closed; Cancel is clicked only if it is still open.
        if (manager.isVisible())
            manager.Button(IDCANCEL)->click();
    });
    page().CommandButton(page().Settings().idMacro)->click();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(prompts->scriptDone());
    // The count of cut prompts before B comes in, so any prompt raised for B shows as a
    // difference.
    const int toldBeforeB = toldWith(QStringLiteral("cut short"));
    // A's store no longer matches Alpha's image, so the cut left it damaged.
    ASSERT_NE(store(a, alpha), storeImage(alpha));
    a.setFaults({});
    unplug(a);

    plugInAndRead(b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theDeviceMacros == gamma; }, kPatienceMs));
    EXPECT_EQ(toldWith(QStringLiteral("cut short")), toldBeforeB) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(store(b, gamma), storeImage(gamma));
    EXPECT_EQ(b.finishCount(), 0u);

    // A comes back: its store is told damaged and written back from A's last whole store.
    unplug(b);
    prompts->answerWhenever(QStringLiteral("cut short"), platform::PromptAnswer::Yes);
    plugInAndRead(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().MacroStoreRestoresEnded() == 1; }, kPatienceMs));
    // Two write-back questions: the one answered No at the dialog's close and the one answered Yes
    // when A came back.
    EXPECT_EQ(toldWith(QStringLiteral("Write back the macro")), 2)
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(store(a, alpha), storeImage(alpha));
    EXPECT_EQ(theDeviceMacros, alpha);
    EXPECT_EQ(store(b, gamma), storeImage(gamma));
}

// Each test instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Zephyk, KeyboardUnitsTest, testing::ValuesIn(kUnitsCases),
                         [](const testing::TestParamInfo<UnitsCase>& each) { return each.param.name; });

} // namespace
} // namespace kbtest
