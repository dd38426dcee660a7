// A keyboard's macro store through its page, on a keyboard whose flash takes no write over
// written bytes: the macro manager's list stays its own across a replug, a store write cut
// at piece 8 is told and written back whole, and APPLY never empties a store by itself.
#include "device/hid_transport.h"
#include "device/kept_macro_store.h"
#include "e2e/keyboards/keyboard_page_fixture.h"
#include "macros/device_macro_list.h"
#include "macros/macro_file.h"
#include "macros/macro_list.h"
#include "macros/ui/macro_dlg.h"
#include "manager_fixture.h"
#include "platform/data_folder.h"
#include "support/when_shown.h"

#include <QListWidget>
#include <QScopeGuard>

namespace kbtest {
namespace {

using devsim::Product;
using macrotest::clickOkWithTheWriteCutAtPiece8;
using macrotest::rowTexts;
using macrotest::storeImage;
using macrotest::strictFlash;
using macrotest::typing;

DeviceMacro deviceMacro(const QString& name, int keys) {
    return ConvertToDeviceMacro(typing(name, keys), {});
}

class KeyboardMacroStore : public KeyboardPageTest {
protected:
    KeyboardMacroStore() {
        // Each test starts without the stores an earlier one kept, and with one PC macro.
        QDir data(platform::documentsDataFolder());
        for (const QString& name : data.entryList({QStringLiteral("MacroStore_*.bin")}, QDir::Files))
            data.remove(name);
        macrotest::startWithOneRememberedMacro(bench.path(QStringLiteral("macros.mac")));
    }
    ~KeyboardMacroStore() override {
        closePage();
        theMacros.clear();
        theDeviceMacros.clear();
    }

    // A Zephyk with strict flash whose store holds these macros, its page open and loaded.
    devsim::Device& keyboardHolding(const std::vector<DeviceMacro>& macros) {
        devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
        device.setFaults(strictFlash());
        device.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, storeImage(macros));
        // The opening reads the keyboard's layout once, without a retry: at the scaled 100 ms a
        // loaded machine missed its reply now and then, and the page told a read error before
        // the prompts these tests count from the first. Later transfers keep the scaled time.
        CHidCmd::SetTransferTimeoutForTesting(std::chrono::milliseconds(CHidCmd::kTransferTimeoutMs));
        const auto scaledAgain = qScopeGuard([] { CHidCmd::SetTransferTimeoutForTesting({}); });
        openPage();
        EXPECT_TRUE(waitLoaded());
        // The layout read at the opening has told what it had to before a test scripts prompts.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page().IsWorkerRunning(FullKeyboardPage::kInfoWorker); },
                                    kPatienceMs));
        EXPECT_EQ(theDeviceMacros, macros);
        return device;
    }

    std::vector<BYTE> store(devsim::Device& device, const std::vector<DeviceMacro>& macros) const {
        return device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR,
                                static_cast<std::uint32_t>(storeImage(macros).size()));
    }
    bool waitStore(devsim::Device& device, const std::vector<DeviceMacro>& macros) const {
        return QTest::qWaitFor([&] { return store(device, macros) == storeImage(macros); }, kPatienceMs);
    }

    // Unplugs the keyboard and plugs it in again; the page reads it again meanwhile.
    void replug(devsim::Device& device) {
        device.unplug();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page().IsLoaded(); }, kPatienceMs));
        device.plugIn();
        ASSERT_TRUE(waitLoaded());
    }

    // Opens the manager from the page's MACRO button and runs user in it.
    void runManager(const std::function<void(CMacroDlg&)>& user) {
        bool ran = false;
        testsupport::whenShown<CMacroDlg>([&](CMacroDlg& manager) {
            ran = true;
            user(manager);
            if (manager.isVisible())
                manager.Button(IDCANCEL)->click();
        });
        page().CommandButton(page().Settings().idMacro)->click();
        EXPECT_TRUE(ran);
    }

    static void sendToDevice(CMacroDlg& manager, int pcRow) {
        manager.MacroList().setCurrentRow(pcRow);
        manager.Button(CMacroDlg::IDC_MACRO_TO_DEVICE)->click();
    }

    const std::vector<DeviceMacro> alpha{deviceMacro(QStringLiteral("Alpha"), 20)};
    const std::vector<DeviceMacro> alphaBeta{deviceMacro(QStringLiteral("Alpha"), 20),
                                             deviceMacro(QStringLiteral("Beta"), 30)};
};

TEST_F(KeyboardMacroStore, TheManagerKeepsItsListAcrossAReplugAndApplyWritesIt) {
    devsim::Device& device = keyboardHolding(alpha);
    runManager([&](CMacroDlg& manager) {
        EXPECT_EQ(rowTexts(manager.DeviceMacroList()), QStringList{QStringLiteral("Alpha")});
        sendToDevice(manager, 0);
        ASSERT_EQ(theDeviceMacros, alphaBeta);

        // The page reads the keyboard again, which still holds Alpha alone.
        replug(device);
        EXPECT_EQ(rowTexts(manager.DeviceMacroList()), (QStringList{"Alpha", "Beta"}));
        EXPECT_EQ(theDeviceMacros, alphaBeta);
        saveScreenshot(manager, QStringLiteral("macro_manager_after_replug.png"));
        manager.Button(IDOK)->click();
        EXPECT_FALSE(manager.isVisible());
    });
    EXPECT_EQ(store(device, alphaBeta), storeImage(alphaBeta));
    EXPECT_EQ(device.finishCount(), 1u);
    EXPECT_EQ(theDeviceMacros, alphaBeta);
    EXPECT_EQ(loadKeptMacroStore(page().KeptMacroStorePath()), alphaBeta);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
}

// The keyboard's store and map change elsewhere while the manager is open, and a replug reads
// them: the key on the first macro names the manager's macro while it is open, and the
// keyboard's own once it closes.
TEST_F(KeyboardMacroStore, KeysNameTheMacrosOfTheReadThatWaitedOnceTheManagerCloses) {
    constexpr int kX2 = 18;
    devsim::Device& device = keyboardHolding(alpha);
    const std::vector<DeviceMacro> gamma{deviceMacro(QStringLiteral("Gamma"), 10)};
    runManager([&](CMacroDlg&) {
        device.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, storeImage(gamma));
        device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR,
                          blockOf({record(kX2, false, {{16, 0x01}})}).encode());
        replug(device);
        EXPECT_EQ(stateOf(page(), kX2).lowerText, QStringLiteral("Alpha"));
    });
    EXPECT_EQ(theDeviceMacros, gamma);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stateOf(page(), kX2).lowerText == QStringLiteral("Gamma"); },
                                kPatienceMs));
    EXPECT_TRUE(stateOf(page(), kX2).toolTip.contains(QStringLiteral("Gamma")));
}

TEST_F(KeyboardMacroStore, AnApplyCutAtPiece8ThenAReplugIsWrittenWholeByTheNextApply) {
    devsim::Device& device = keyboardHolding(alpha);
    runManager([&](CMacroDlg& manager) {
        sendToDevice(manager, 0);
        clickOkWithTheWriteCutAtPiece8(manager, device, prompts);
        ASSERT_TRUE(manager.isVisible()) << "a store that was not written keeps the window open";
        EXPECT_TRUE(prompts->scriptDone());

        // The page finds the store damaged and leaves it to the open manager, whose list stays.
        device.setFaults(strictFlash());
        replug(device);
        EXPECT_EQ(rowTexts(manager.DeviceMacroList()), (QStringList{"Alpha", "Beta"}));
        manager.Button(IDOK)->click();
        EXPECT_FALSE(manager.isVisible());
    });
    EXPECT_EQ(store(device, alphaBeta), storeImage(alphaBeta));
    EXPECT_EQ(theDeviceMacros, alphaBeta);
    EXPECT_TRUE(prompts->scriptDone());
}

enum class After { Replug, Restart };

class CutStore : public KeyboardMacroStore, public testing::WithParamInterface<After> {};

TEST_P(CutStore, IsToldAndWrittenBackWholeFromTheLastWholeStore) {
    devsim::Device& device = keyboardHolding(alpha);
    runManager([&](CMacroDlg& manager) {
        sendToDevice(manager, 0);
        clickOkWithTheWriteCutAtPiece8(manager, device, prompts);
        EXPECT_TRUE(prompts->scriptDone());
        // Told at the close as well; left as it is there.
        prompts->expectMessage(QStringLiteral("Write back the macro"), platform::PromptAnswer::No);
    });
    EXPECT_TRUE(prompts->scriptDone());
    device.setFaults(strictFlash());
    EXPECT_NE(store(device, alpha), storeImage(alpha));

    prompts->answerWhenever(QStringLiteral("cut short"), platform::PromptAnswer::Yes);
    if (GetParam() == After::Replug) {
        replug(device);
    } else {
        closePage();
        theDeviceMacros.clear();
        openPage();
        ASSERT_TRUE(waitLoaded());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().MacroStoreRestoresEnded() == 1; }, kPatienceMs));
    const auto asked = [&] { return prompts->texts().filter(QStringLiteral("Write back the macro")).size(); };
    EXPECT_EQ(asked(), 2) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(store(device, alpha), storeImage(alpha));
    EXPECT_EQ(theDeviceMacros, alpha);
    EXPECT_EQ(device.finishCount(), 1u);

    // Whole again: the next read tells nothing.
    replug(device);
    EXPECT_EQ(theDeviceMacros, alpha);
    EXPECT_EQ(prompts->texts().filter(QStringLiteral("macro store")).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(After, CutStore, testing::Values(After::Replug, After::Restart));

TEST_F(KeyboardMacroStore, ApplyNeverEmptiesAStoreTheUserDidNotEmpty) {
    devsim::Device& device = keyboardHolding(alpha);
    // What a write cut by the program's end left: the body without the magic.
    device.eraseFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, KRAM_MAGIC_SIZE);
    const std::vector<BYTE> cut = store(device, alpha);
    QFile::remove(page().KeptMacroStorePath());

    runManager([&](CMacroDlg& manager) {
        EXPECT_EQ(manager.DeviceMacroList().count(), 0);
        prompts->expectMessage(QStringLiteral("nothing was written"));
        bench.simulator().clearTranscript();
        manager.Button(IDOK)->click();
        EXPECT_TRUE(manager.isVisible());
        EXPECT_TRUE(sent(HIDCMD_ERASE).empty());
    });
    EXPECT_EQ(store(device, alpha), cut);
    ASSERT_FALSE(prompts->texts().isEmpty());
    EXPECT_TRUE(prompts->texts().first().contains(QStringLiteral("cut short")))
        << prompts->texts().join('|').toStdString();

    // Deleted by the user, the macros go.
    device.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, std::vector<BYTE>{'K', 'R', 'A', 'M'});
    runManager([&](CMacroDlg& manager) {
        ASSERT_EQ(manager.DeviceMacroList().count(), 1);
        manager.DeviceMacroList().setCurrentRow(0);
        prompts->expectMessage(QStringLiteral("Alpha"), platform::PromptAnswer::Yes);
        manager.Button(CMacroDlg::IDC_DEVICE_MACRO_DELETE)->click();
        manager.Button(IDOK)->click();
        EXPECT_FALSE(manager.isVisible());
    });
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, 8), std::vector<BYTE>(8, 0xFF));
    EXPECT_TRUE(theDeviceMacros.empty());
    EXPECT_TRUE(prompts->scriptDone());
}

} // namespace
} // namespace kbtest
