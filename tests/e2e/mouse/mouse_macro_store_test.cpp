// A Harvex's macro store through its Button page, on a mouse whose flash takes no write over
// written bytes: the macro manager's list stays its own across a replug that reads the
// mouse's macros again, and APPLY writes it; a store write cut at piece 8 is told after the
// replug and written back whole.
#include "controls/ui/gdip_button.h"
#include "controls/ui/menu_xp.h"
#include "device/device_macro.h"
#include "device/kept_macro_store.h"
#include "device/kram_table.h"
#include "e2e/mouse/mouse_fixture.h"
#include "macros/device_macro_conversion.h"
#include "macros/macro_file.h"
#include "macros/macro_list.h"
#include "macros/ui/macro_dlg.h"
#include "manager_fixture.h"
#include "mouse/button_functions.h"
#include "mouse/ui/mouse_button_page.h"
#include "support/when_shown.h"

#include <QListWidget>

namespace mousetest {
namespace {

constexpr MouseRow kHarvex{devsim::Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};

using macrotest::clickOkWithTheWriteCutAtPiece8;
using macrotest::storeImage;
using macrotest::strictFlash;
using macrotest::typing;

class MouseMacroStore : public MouseTest {
protected:
    MouseMacroStore() {
        macrotest::startWithOneRememberedMacro(m_folder.filePath(QStringLiteral("macros.mac")));
    }
    ~MouseMacroStore() override {
        theMacros.clear();
        theDeviceMacros.clear();
    }

    // A Harvex with strict flash whose store holds alpha, its window on the Button page.
    devsim::Device& mouseHoldingAlpha() {
        devsim::Device& mouse = plug(devsim::Product::Harvex);
        mouse.setFaults(strictFlash());
        mouse.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, storeImage(alpha));
        open(kHarvex);
        showTab(dialog().Params().commands.tabButton);
        EXPECT_EQ(theDeviceMacros, alpha);
        return mouse;
    }

    std::vector<BYTE> store(devsim::Device& mouse, const std::vector<DeviceMacro>& macros) const {
        return mouse.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR,
                               static_cast<std::uint32_t>(storeImage(macros).size()));
    }

    // Unplugs the mouse and plugs it in again; the window reads its macros again meanwhile.
    void replug(devsim::Device& mouse) {
        const int reads = dialog().MacroReadsDone();
        mouse.unplug();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return !dialog().IsConnected();
            },
            kPatienceMs));
        mouse.plugIn();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return dialog().MacroReadsDone() > reads && !dialog().IsBusy();
            },
            kPatienceMs));
    }

    void runManager(const std::function<void(CMacroDlg&)>& user) {
        bool ran = false;
        testsupport::whenShown<CMacroDlg>([&](CMacroDlg& manager) {
            ran = true;
            user(manager);
            if (manager.isVisible())
                manager.Button(IDCANCEL)->click();
        });
        dialog().ButtonPage()->MacroButton()->click();
        EXPECT_TRUE(ran);
    }

    static void sendBeta(CMacroDlg& manager) {
        manager.MacroList().setCurrentRow(0);
        manager.Button(CMacroDlg::IDC_MACRO_TO_DEVICE)->click();
    }

    QTemporaryDir m_folder;
    const std::vector<DeviceMacro> alpha{ConvertToDeviceMacro(typing(QStringLiteral("Alpha"), 20), {})};
    const std::vector<DeviceMacro> alphaBeta{alpha[0],
                                             ConvertToDeviceMacro(typing(QStringLiteral("Beta"), 30), {})};
};

TEST_F(MouseMacroStore, TheManagerKeepsItsListAcrossAReplugAndApplyWritesIt) {
    devsim::Device& mouse = mouseHoldingAlpha();
    runManager([&](CMacroDlg& manager) {
        sendBeta(manager);
        ASSERT_EQ(theDeviceMacros, alphaBeta);
        replug(mouse);
        EXPECT_EQ(manager.DeviceMacroList().count(), 2);
        EXPECT_EQ(theDeviceMacros, alphaBeta);
        manager.Button(IDOK)->click();
        EXPECT_FALSE(manager.isVisible());
    });
    EXPECT_EQ(store(mouse, alphaBeta), storeImage(alphaBeta));
    EXPECT_EQ(theDeviceMacros, alphaBeta);
    EXPECT_EQ(loadKeptMacroStore(dialog().KeptMacroStorePath()), alphaBeta);
    EXPECT_TRUE(prompts->scriptDone());
}

// The mouse's store changes elsewhere while the manager is open, and a replug reads it: the
// button on the first macro names the manager's macro while it is open, and the mouse's own
// once it closes.
TEST_F(MouseMacroStore, ButtonsNameTheMacrosOfTheReadThatWaitedOnceTheManagerCloses) {
    devsim::Device& mouse = mouseHoldingAlpha();
    MouseButtonPage& page = *dialog().ButtonPage();
    // The right button on the first macro, as its menu puts it there.
    page.OpenFunctionMenu(1)->close();
    page.AssignMacro(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return dialog().DeviceSettings().ButtonMap[MB_RIGHT].function == BF_MACRO && !dialog().IsBusy();
        },
        kPatienceMs));
    ASSERT_EQ(page.FunctionButton(1)->Look().caption, QStringLiteral("Alpha"));

    const std::vector<DeviceMacro> gamma{ConvertToDeviceMacro(typing(QStringLiteral("Gamma"), 10), {})};
    runManager([&](CMacroDlg&) {
        mouse.writeFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, storeImage(gamma));
        replug(mouse);
        EXPECT_EQ(page.FunctionButton(1)->Look().caption, QStringLiteral("Alpha"));
    });
    EXPECT_EQ(theDeviceMacros, gamma);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page.FunctionButton(1)->Look().caption == QStringLiteral("Gamma"); }, kPatienceMs));
}

TEST_F(MouseMacroStore, AStoreWriteCutAtPiece8IsToldAfterTheReplugAndWrittenBackWhole) {
    devsim::Device& mouse = mouseHoldingAlpha();
    runManager([&](CMacroDlg& manager) {
        sendBeta(manager);
        clickOkWithTheWriteCutAtPiece8(manager, mouse, prompts);
        EXPECT_TRUE(prompts->scriptDone());
        // Told at the close as well; left as it is there.
        prompts->expectMessage(QStringLiteral("Write back the macro"), platform::PromptAnswer::No);
    });
    EXPECT_TRUE(prompts->scriptDone());
    mouse.setFaults(strictFlash());
    EXPECT_NE(store(mouse, alpha), storeImage(alpha));

    prompts->answerWhenever(QStringLiteral("cut short"), platform::PromptAnswer::Yes);
    replug(mouse);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog().MacroStoreRestoresEnded() == 1; }, kPatienceMs));
    EXPECT_EQ(prompts->texts().filter(QStringLiteral("Write back the macro")).size(), 2)
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(store(mouse, alpha), storeImage(alpha));
    EXPECT_EQ(theDeviceMacros, alpha);
}

// The manager's store write is cut and the manager is closed with Cancel: the damaged store
// is told at the close, and the store it held is written back when the user agrees.
TEST_F(MouseMacroStore, AStoreCutWhileTheManagerIsOpenIsToldWhenItClosesWithCancel) {
    devsim::Device& mouse = mouseHoldingAlpha();
    runManager([&](CMacroDlg& manager) {
        sendBeta(manager);
        clickOkWithTheWriteCutAtPiece8(manager, mouse, prompts);
        ASSERT_TRUE(manager.isVisible());
        mouse.setFaults(strictFlash());
        prompts->expectMessage(QStringLiteral("may have been cut short"), platform::PromptAnswer::Yes);
        manager.Button(IDCANCEL)->click();
        EXPECT_FALSE(manager.isVisible());
    });
    EXPECT_TRUE(prompts->scriptDone()) << prompts->texts().join('|').toStdString();
    EXPECT_TRUE(prompts->texts().last().contains(QStringLiteral("Write back the macro")));
    EXPECT_EQ(store(mouse, alpha), storeImage(alpha));
    EXPECT_EQ(theDeviceMacros, alpha);
    EXPECT_EQ(loadKeptMacroStore(dialog().KeptMacroStorePath()), alpha);
}

} // namespace
} // namespace mousetest
