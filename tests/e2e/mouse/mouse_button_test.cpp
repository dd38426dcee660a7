// The Button page against a simulated mouse: every menu choice reaches the working slot.

#include "controls/ui/gdip_button.h"
#include "e2e/mouse/mouse_fixture.h"
#include "keyentry/ui/button_keyboard.h"
#include "mouse/button_functions.h"
#include "mouse/ui/instant_dpi_dlg.h"
#include "mouse/ui/mouse_button_page.h"
#include "platform/key_translation.h"

#include <linux/input-event-codes.h>

#include <QLineEdit>
#include <QMenu>

namespace mousetest {
namespace {

// The simulated product, model, hub command and hub page index for the Jostrel.
constexpr MouseRow kJostrel{devsim::Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL,
                            PAGE_INDEX_JOSTREL};
constexpr MouseRow kHarvex{devsim::Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};

// Searches the menu and its submenus depth first, and returns the first action whose data holds
// the command, or nullptr.
QAction* findCommand(QMenu* menu, UINT command) {
    for (QAction* action : menu->actions()) {
        // A submenu action has no command of its own, so only its menu is searched.
        if (action->menu() != nullptr) {
            if (QAction* inner = findCommand(action->menu(), command))
                return inner;
        } else if (action->data().isValid() && action->data().toUInt() == command) {
            return action;
        }
    }
    return nullptr;
}

// Polls, settling hub work each time, until the window's settings hold the entry and the window is
// no longer busy; returns false after kPatienceMs.
bool waitForEntry(MouseModelDlg& window, MouseButtonSlot slot, const ButtonMapEntry& entry) {
    return QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return window.DeviceSettings().ButtonMap[slot] == entry && !window.IsBusy();
        },
        kPatienceMs);
}

class ButtonPageTest : public MouseTest, public ::testing::WithParamInterface<MouseRow> {
protected:
    // Keeps the plugged device in m_mouse, which slot0Entry reads from.
    MouseButtonPage& openButtonPage(const MouseRow& row) {
        m_mouse = &plug(row.product);
        MouseModelDlg& window = open(row);
        showTab(window.Params().commands.tabButton);
        return *window.ButtonPage();
    }
    // Chooses the command in the menu of page button index.
    static void choose(MouseButtonPage& page, int index, UINT command) {
        // A command missing from the menu fails only this helper: ASSERT_NE returns from the void
        // function, not from the test.
        QAction* action = findCommand(page.OpenFunctionMenu(index), command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }
    // Reads the entry straight from the simulated device's table, slot record 0, not from the
    // window.
    ButtonMapEntry slot0Entry(MouseButtonSlot slot) {
        return tableOf(*m_mouse).slotRecords[0].settings.ButtonMap[slot];
    }
    bool waitForDeviceEntry(MouseButtonSlot slot, const ButtonMapEntry& entry) {
        return waitForEntry(dialog(), slot, entry);
    }
    devsim::Device* m_mouse = nullptr;
};

struct Expected {
    UINT command;
    ButtonMapEntry entry;
};

TEST_P(ButtonPageTest, EveryMenuCommandWritesItsEntryIntoTheWorkingSlot) {
    MouseButtonPage& page = openButtonPage(GetParam());
    // One case per listed function, each expecting a custom entry with the function's code and no
    // extra bytes.
    std::vector<Expected> cases;
    for (const ButtonFunctionItem& item : buttonFunctionItems()) {
        if (item.command == ID_BUTTON_MACRO_STOP)
            continue; // listed only with the device macros
        cases.push_back({item.command, ButtonMapEntry{BME_CUSTOM, item.code, {}}});
    }
    // DEFAULT is not in the function list; it expects a value-initialised entry.
    cases.push_back({ID_BUTTON_DEFAULT, ButtonMapEntry{}});
    for (const Expected& each : cases) {
        SCOPED_TRACE(each.command);
        // Every case goes to page button 1, which writes the MB_RIGHT slot.
        choose(page, 1, each.command);
        // The wait checks the window's copy; the line after it checks the device's copy.
        ASSERT_TRUE(waitForDeviceEntry(MB_RIGHT, each.entry));
        EXPECT_EQ(slot0Entry(MB_RIGHT), each.entry);
        EXPECT_EQ(dialog().DeviceSettings().ButtonMap[MB_RIGHT], each.entry);
    }
}

// Scroll (page button 7) is the middle button's entry: code 9 and 1200 little-endian.
TEST_P(ButtonPageTest, InstantDpi1200OnScrollGivesItsEntryBytes) {
    MouseButtonPage& page = openButtonPage(GetParam());
    // Page button 7 writes the MB_MIDDLE slot.
    QMenu* menu = page.OpenFunctionMenu(7);
    findCommand(menu, ID_BUTTON_INSTANT_DPI)->trigger();
    CInstantDPI* popup = page.InstantDpi();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Value(), INSTANT_DPI_DEFAULT); // a zero entry opens at 400
    popup->Edit()->setText(QStringLiteral("1200"));
    popup->findChild<CGdipButton*>(QStringLiteral("ok"))->click();
    EXPECT_FALSE(popup->isVisible());
    // 0xB0 and 0x04 are 1200 with the low byte first: 0x04 * 256 + 0xB0 = 1024 + 176 = 1200.
    const std::array<BYTE, 8> bytes{0x01, 0x09, 0xB0, 0x04, 0, 0, 0, 0};
    ASSERT_TRUE(waitForDeviceEntry(MB_MIDDLE, ButtonMapEntry::decode(bytes)));
    // Encoding the stored entry must give back the same eight bytes.
    EXPECT_EQ(slot0Entry(MB_MIDDLE).encode(), bytes);
    EXPECT_EQ(page.FunctionButton(7)->Look().caption, QStringLiteral("INSTANT DPI"));
}

TEST_P(ButtonPageTest, AKeyCombinationRecordedWithInjectedKeysReachesTheMouse) {
    MouseButtonPage& page = openButtonPage(GetParam());
    findCommand(page.OpenFunctionMenu(2), ID_BUTTON_KEYBOARD)->trigger();
    CButtonKeyboard* window = ButtonKeyboard();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    // The picker carries the owner kind that the window's parameters name.
    EXPECT_EQ(window->m_nOwnerKind, dialog().Params().keyPickerOwnerKind);
    // Each Linux key code is translated and fed to the window as a raw keyboard record; the last
    // flag is set only on the Left Control press.
    const auto press = [&](int linuxKey, bool down) {
        const auto key = translateLinuxKey(linuxKey);
        ASSERT_TRUE(key.has_value());
        window->OnRawKeyboard(makeKeyRecord(*key, down, false, linuxKey == KEY_LEFTCTRL && down));
    };
    // Ctrl down, A down, A up, Ctrl up, so the window records a single combination.
    press(KEY_LEFTCTRL, true);
    press(KEY_A, true);
    press(KEY_A, false);
    press(KEY_LEFTCTRL, false);
    EXPECT_EQ(window->CombinationText(), QStringLiteral("LCTRL + A"));
    window->OnBnClickedOk();
    const std::array<BYTE, 8> bytes{0x01, 0x01, 0x01, 0x04, 0, 0, 0, 0};
    ASSERT_TRUE(waitForDeviceEntry(MB_FORWARD, ButtonMapEntry::decode(bytes)));
    EXPECT_EQ(slot0Entry(MB_FORWARD).encode(), bytes);
    EXPECT_EQ(page.FunctionButton(2)->Look().caption, QStringLiteral("KEYBOARD"));
}

// Scroll Up and Scroll Down never show their toggles: not at start, not after DEFAULT or a
// function that takes the check, not after a read. Their check bit follows what the page
// remembers: loaded with the read, kept by DEFAULT, cleared by a function without the option.
TEST_P(ButtonPageTest, TheScrollTogglesNeverShowAndTheirCheckBitFollowsThePage) {
    // Scroll Up is set to the bare check bit before opening, so the page loads a remembered check.
    const MouseRow& row = GetParam();
    m_mouse = &plug(row.product);
    ProfileTable table = tableOf(*m_mouse);
    table.slotRecords[0].settings.ButtonMap[MB_SCROLL_UP] = ButtonMapEntry{BME_CHECK, 0, {}};
    setTable(*m_mouse, table);
    MouseModelDlg& window = open(row);
    showTab(window.Params().commands.tabButton);
    MouseButtonPage& page = *window.ButtonPage();
    const QString pictures = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(pictures));
    const QString prefix = pictures + QLatin1Char('/') + window.objectName().toLower();
    // Page buttons 6 and 8 are the scroll toggles that must stay hidden, while 0, 1 and 7 must
    // show.
    const auto neverShown = [&](const char* when) {
        for (const int index : {6, 8})
            EXPECT_FALSE(page.CheckToggle(index)->isVisible()) << when << " " << index;
        // The others show as their functions say: Left, Right and Scroll with their own.
        for (const int index : {0, 1, 7})
            EXPECT_TRUE(page.CheckToggle(index)->isVisible()) << when << " " << index;
    };
    neverShown("at start");
    EXPECT_TRUE(window.grab().save(prefix + QStringLiteral("_button_start.png")));

    // The check bit remembered from the read returns together with the scroll-up function.
    const ButtonMapEntry scrollUpChecked{BME_CUSTOM | BME_CHECK, BF_SCROLL_UP, {}};
    // 32827 is the menu command whose written entry, awaited below, carries BF_SCROLL_UP.
    choose(page, 6, 32827);
    ASSERT_TRUE(waitForEntry(window, MB_SCROLL_UP, scrollUpChecked));
    neverShown("after SCROLL UP");
    choose(page, 6, ID_BUTTON_DEFAULT);
    // DEFAULT writes an empty entry, but the page keeps the remembered check for the next choice.
    ASSERT_TRUE(waitForEntry(window, MB_SCROLL_UP, ButtonMapEntry{}));
    choose(page, 8, ID_BUTTON_DEFAULT);
    ASSERT_TRUE(waitForEntry(window, MB_SCROLL_DOWN, ButtonMapEntry{}));
    neverShown("after DEFAULT");
    EXPECT_TRUE(window.grab().save(prefix + QStringLiteral("_button_default.png")));
    // DEFAULT kept the remembered check.
    choose(page, 6, 32827);
    ASSERT_TRUE(waitForEntry(window, MB_SCROLL_UP, scrollUpChecked));
    EXPECT_EQ(slot0Entry(MB_SCROLL_UP), scrollUpChecked);
    // A function without the option clears it for good.
    choose(page, 6, 32819);
    ASSERT_TRUE(waitForEntry(window, MB_SCROLL_UP, ButtonMapEntry{BME_CUSTOM, BF_MUTE, {}}));
    choose(page, 6, 32827);
    ASSERT_TRUE(waitForEntry(window, MB_SCROLL_UP, ButtonMapEntry{BME_CUSTOM, BF_SCROLL_UP, {}}));
    neverShown("after a function");

    // Showing the tab again reads the table again.
    showTab(window.Params().commands.tabButton);
    neverShown("after a read");
}

INSTANTIATE_TEST_SUITE_P(Models, ButtonPageTest, ::testing::Values(kJostrel, kHarvex));

// The toggles follow the loaded functions; a toggle click changes only the check bit.
TEST_F(MouseTest, CheckTogglesFollowTheLoadedFunctionsAndSetTheCheckBit) {
    devsim::Device& mouse = plug(devsim::Product::Jostrel);
    // The table is set before opening so the page loads these functions.
    ProfileTable table = tableOf(mouse);
    MouseSettings& slot0 = table.slotRecords[0].settings;
    slot0.ButtonMap = {};
    // Forward holds KEYBOARD with the check bit and two key bytes, and Right holds MUTE.
    slot0.ButtonMap[MB_FORWARD] = {BME_CUSTOM | BME_CHECK, BF_KEYBOARD, {0x02, 0x05, 0, 0, 0, 0}};
    slot0.ButtonMap[MB_RIGHT] = {BME_CUSTOM, BF_MUTE, {}};
    setTable(mouse, table);
    MouseModelDlg& window = open(kJostrel);
    showTab(window.Params().commands.tabButton);
    MouseButtonPage& page = *window.ButtonPage();
    EXPECT_TRUE(page.CheckToggle(0)->isVisible());  // Left, no function
    EXPECT_FALSE(page.CheckToggle(1)->isVisible()); // Right, MUTE has no check
    EXPECT_TRUE(page.CheckToggle(2)->isVisible());  // Side1, KEYBOARD has one
    EXPECT_TRUE(page.CheckToggle(2)->Look().checkedLook);
    EXPECT_FALSE(page.CheckToggle(3)->isVisible()); // Side2, no function
    EXPECT_EQ(page.FunctionButton(2)->Look().caption, QStringLiteral("KEYBOARD"));
    EXPECT_EQ(page.FunctionButton(1)->Look().caption, QStringLiteral("MUTE"));

    // The first click clears the check bit and keeps the key bytes; the second click sets the bit
    // again.
    page.CheckToggle(2)->click();
    ASSERT_TRUE(
        waitForEntry(window, MB_FORWARD, ButtonMapEntry{BME_CUSTOM, BF_KEYBOARD, {0x02, 0x05, 0, 0, 0, 0}}));
    page.CheckToggle(2)->click();
    ASSERT_TRUE(waitForEntry(window, MB_FORWARD,
                             ButtonMapEntry{BME_CUSTOM | BME_CHECK, BF_KEYBOARD, {0x02, 0x05, 0, 0, 0, 0}}));
    // A function without the option hides the toggle and drops the bit; the keys stay.
    findCommand(page.OpenFunctionMenu(2), 32819)->trigger();
    ASSERT_TRUE(
        waitForEntry(window, MB_FORWARD, ButtonMapEntry{BME_CUSTOM, BF_MUTE, {0x02, 0x05, 0, 0, 0, 0}}));
    EXPECT_FALSE(page.CheckToggle(2)->isVisible());
    EXPECT_EQ(tableOf(mouse).slotRecords[0].settings.ButtonMap[MB_FORWARD],
              (ButtonMapEntry{BME_CUSTOM, BF_MUTE, {0x02, 0x05, 0, 0, 0, 0}}));
}

// The Jostrel's window hands an empty combination back as DEFAULT.
TEST_F(MouseTest, AnEmptyCombinationGivesTheJostrelButtonItsDefault) {
    devsim::Device& mouse = plug(devsim::Product::Jostrel);
    MouseModelDlg& window = open(kJostrel);
    showTab(window.Params().commands.tabButton);
    MouseButtonPage& page = *window.ButtonPage();
    // 32831 writes BF_BACK, as the wait confirms, so the button starts from an entry that is not
    // the default.
    findCommand(page.OpenFunctionMenu(3), 32831)->trigger();
    ASSERT_TRUE(waitForEntry(window, MB_BACK, ButtonMapEntry{BME_CUSTOM, BF_BACK, {}}));

    findCommand(page.OpenFunctionMenu(3), ID_BUTTON_KEYBOARD)->trigger();
    // OK with no keys recorded hands back DEFAULT, which writes an empty entry.
    ButtonKeyboard()->OnBnClickedOk();
    ASSERT_TRUE(waitForEntry(window, MB_BACK, ButtonMapEntry{}));
    EXPECT_EQ(tableOf(mouse).slotRecords[0].settings.ButtonMap[MB_BACK], ButtonMapEntry{});
    // After DEFAULT, page button 3 shows the caption BACK.
    EXPECT_EQ(page.FunctionButton(3)->Look().caption, QStringLiteral("BACK"));
    // The macro button stays hidden.
    EXPECT_FALSE(page.MacroButton()->isVisible());
}

} // namespace
} // namespace mousetest
