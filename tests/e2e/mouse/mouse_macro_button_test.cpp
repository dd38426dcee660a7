// The Button page's macros: the manager writes the mouse's macro store, a button is bound to
// a macro, and a macro that is gone afterwards releases its button.

#include "controls/ui/gdip_button.h"
#include "controls/ui/menu_xp.h"
#include "device/device_macro.h"
#include "e2e/mouse/mouse_fixture.h"
#include "macros/macro.h"
#include "macros/ui/macro_dlg.h"
#include "mouse/button_functions.h"
#include "mouse/ui/mouse_button_page.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTimer>

namespace mousetest {
namespace {

constexpr MouseRow kHarvex{devsim::Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};

// Runs action on the manager once it is up (it runs modally).
void whenManagerShown(std::function<void(CMacroDlg&)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* manager = qobject_cast<CMacroDlg*>(widget);
            if (manager != nullptr && manager->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(*manager);
                return;
            }
        }
    });
    timer->start();
}

QAction* findCommand(QMenu* menu, UINT command) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            if (QAction* inner = findCommand(action->menu(), command))
                return inner;
        } else if (action->data().isValid() && action->data().toUInt() == command) {
            return action;
        }
    }
    return nullptr;
}

bool waitForEntry(MouseModelDlg& window, MouseButtonSlot slot, const ButtonMapEntry& entry) {
    return QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return window.DeviceSettings().ButtonMap[slot] == entry && !window.IsBusy();
        },
        kPatienceMs);
}

TEST_F(MouseTest, AMacroFromTheManagerIsBoundAndReleasedWhenItIsGone) {
    plug(devsim::Product::Harvex);
    MouseModelDlg& window = open(kHarvex);
    showTab(window.Params().commands.tabButton);
    MouseButtonPage& page = *window.ButtonPage();
    ASSERT_TRUE(page.MacroButton()->isVisible());

    whenManagerShown([](CMacroDlg& manager) {
        EXPECT_TRUE(manager.AddDeviceMacro(CMacro::New(QStringLiteral("Burst"))));
        manager.OnApply();
    });
    page.MacroButton()->click();
    ASSERT_EQ(theDeviceMacros.size(), 1u);

    QAction* item = findCommand(page.OpenFunctionMenu(1), ID_BUTTON_FIRST_MACRO);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Burst"));
    item->trigger();
    const ButtonMapEntry bound{BME_CUSTOM, BF_MACRO, {0, 0, 0, 0, 0, 0}};
    ASSERT_TRUE(waitForEntry(window, MB_RIGHT, bound));
    // Reopened, the menu marks the macro the button now runs, and only it.
    CMenuXP* menu = page.OpenFunctionMenu(1);
    EXPECT_TRUE(findCommand(menu, ID_BUTTON_FIRST_MACRO)->isChecked());
    EXPECT_FALSE(findCommand(menu, ID_BUTTON_MACRO_STOP)->isChecked());
    EXPECT_FALSE(findCommand(menu, ID_BUTTON_FIRST_MACRO)->icon().isNull());

    // The user deletes the macro in the manager: the button gets its built-in function back.
    whenManagerShown([this](CMacroDlg& manager) {
        manager.DeviceMacroList().setCurrentRow(0);
        prompts->expectMessage(QStringLiteral("Burst"), platform::PromptAnswer::Yes);
        manager.Button(CMacroDlg::IDC_DEVICE_MACRO_DELETE)->click();
        manager.OnApply();
    });
    page.MacroButton()->click();
    ASSERT_TRUE(waitForEntry(window, MB_RIGHT, ButtonMapEntry{0, BF_MACRO, {0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(page.FunctionButton(1)->Look().caption, QStringLiteral("RIGHT"));
}

} // namespace
} // namespace mousetest
