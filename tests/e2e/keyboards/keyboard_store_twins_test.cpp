// Two Zephyks without serial numbers whose macro stores hold the same two macros. A's store
// write of a shorter store (one macro deleted) is cut short; B, holding A's old store whole, is
// read as it is, asked nothing and written never, while A is still told damaged.
#include "device/kept_macro_store.h"
#include "e2e/keyboards/keyboard_page_fixture.h"
#include "macros/device_macro_list.h"
#include "macros/macro_list.h"
#include "macros/ui/macro_dlg.h"
#include "manager_fixture.h"
#include "platform/data_folder.h"
#include "support/when_shown.h"

namespace kbtest {
namespace {

using devsim::Product;
using macrotest::storeImage;
using macrotest::typing;

class KeyboardStoreTwinsTest : public KeyboardPageTest {
protected:
    KeyboardStoreTwinsTest() {
        forgetRecordsAndCopies();
        macrotest::startWithOneRememberedMacro(bench.path(QStringLiteral("macros.mac")));
    }
    ~KeyboardStoreTwinsTest() override {
        closePage();
        theMacros.clear();
        theDeviceMacros.clear();
        forgetRecordsAndCopies();
    }
    // What this test's cut write left in the data folder stays out of the tests after it.
    static void forgetRecordsAndCopies() {
        QDir data(platform::documentsDataFolder());
        for (const QString& name :
             data.entryList({QStringLiteral("BlockWrite_*.rec"), QStringLiteral("MacroStore_*.bin"),
                             QStringLiteral("KeptBlock_*.bin")},
                            QDir::Files))
            data.remove(name);
    }
    devsim::Device& twin(const std::vector<DeviceMacro>& macros) {
        devsim::Device& device = bench.simulator().addUnpluggedDevice(Product::Zephyk);
        device.setSerialNumber({});
        device.setFaults(macrotest::strictFlash());
        device.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, storeImage(macros));
        return device;
    }
    void plugInAndRead(devsim::Device& device) {
        device.plugIn();
        DeviceWatcher::Instance().Poll();
        ASSERT_TRUE(waitLoaded());
        // The store is read with the layout, after the key map.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page().IsWorkerRunning(FullKeyboardPage::kInfoWorker); },
                                    kPatienceMs));
    }
    void unplug(devsim::Device& device) {
        device.unplug();
        DeviceWatcher::Instance().Poll();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page().IsLoaded(); }, kPatienceMs));
    }
    static std::vector<BYTE> store(devsim::Device& device, std::size_t size) {
        return device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, static_cast<std::uint32_t>(size));
    }
    qsizetype toldWith(const QString& part) { return prompts->texts().filter(part).size(); }
};

TEST_F(KeyboardStoreTwinsTest, ATwinHoldingTheOldStoreWholeIsReadAsItIsAfterACutWriteOfAShorterOne) {
    const std::vector<DeviceMacro> both{ConvertToDeviceMacro(typing(QStringLiteral("Demo"), 5), {}),
                                        ConvertToDeviceMacro(typing(QStringLiteral("Clicks"), 1), {})};
    const std::vector<BYTE> old = storeImage(both);
    devsim::Device& a = twin(both);
    devsim::Device& b = twin(both);
    openPage();
    plugInAndRead(a);
    ASSERT_EQ(theDeviceMacros, both);

    // Demo deleted in the manager: its write of the shorter store stops at piece 3.
    bool ran = false;
    testsupport::whenShown<CMacroDlg>([&](CMacroDlg& manager) {
        ran = true;
        a.setFaults(macrotest::cutAtPiece(3));
        prompts->expectMessage(QStringLiteral("Demo"), platform::PromptAnswer::Yes);
        prompts->expectMessage(QStringLiteral("piece 3/"));
        manager.DeviceMacroList().setCurrentRow(0);
        manager.Button(CMacroDlg::IDC_DEVICE_MACRO_DELETE)->click();
        // Told at the close as well; left as it is there.
        prompts->expectMessage(QStringLiteral("Write back the 2 macros"), platform::PromptAnswer::No);
        manager.Button(IDCANCEL)->click();
    });
    page().CommandButton(page().Settings().idMacro)->click();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(prompts->scriptDone()) << prompts->texts().join('|').toStdString();
    const std::vector<BYTE> cut = store(a, old.size());
    ASSERT_NE(cut, old);
    a.setFaults(macrotest::strictFlash());
    unplug(a);
    const qsizetype toldBeforeB = prompts->texts().size();

    // B holds what A held before the write, longer than what A was writing: read as it is.
    plugInAndRead(b);
    EXPECT_EQ(theDeviceMacros, both);
    EXPECT_EQ(prompts->texts().size(), toldBeforeB) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(store(b, old.size()), old);
    EXPECT_EQ(b.finishCount(), 0u);

    // A back: its store is still told damaged, and a No leaves it as it is.
    unplug(b);
    const qsizetype cutTold = toldWith(QStringLiteral("cut short"));
    prompts->answerWhenever(QStringLiteral("cut short"), platform::PromptAnswer::No);
    plugInAndRead(a);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return toldWith(QStringLiteral("cut short")) == cutTold + 1; }, kPatienceMs))
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(store(a, old.size()), cut);
    EXPECT_EQ(store(b, old.size()), old);
}

} // namespace
} // namespace kbtest
