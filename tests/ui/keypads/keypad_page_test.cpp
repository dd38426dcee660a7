/*
 * Drives the keypad pages with no keypad present, capturing the commands a page sends to its
 * parent and answering its dialogs from a script. The fixture polls the device watcher, open()
 * builds a NumPad or the other keypad page with the recording hub as parent and shows it, send()
 * delivers a command and flushes posted and pending events so its effects can be checked at once,
 * and waitFor() polls for up to ten seconds until a condition holds and the page is idle. The
 * tests cover the disconnected layout, leaving, failed writes, the macro limit, a full key map and
 * the LED buttons.
 */
#include "controls/ui/gdip_button.h"
#include "device/device_watcher.h"
#include "e2e/firmware/firmware_fixture.h"
#include "keypads/keypad_layout.h"
#include "keypads/keypad_menu_commands.h"
#include "keypads/ui/num_pad.h"
#include "keypads/ui/quillet.h"
#include "platform/commands.h"
#include "support/scripted_prompts.h"

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in as the page's parent: it records each command id in order and reports every one as
// handled.
class RecordingHub : public platform::CommandDialog {
public:
    bool OnCommand(UINT id) override {
        received.push_back(id);
        return true;
    }
    std::vector<UINT> received;
};

// A keypad page with no keypad on the bus.
class KeypadPageWidgetTest : public ::testing::Test {
protected:
    KeypadPageWidgetTest() { DeviceWatcher::Instance().Poll(); }
    // A page exists only if open() ran, and it is destroyed through DestroyWindow.
    ~KeypadPageWidgetTest() override {
        if (m_page)
            m_page->DestroyWindow();
    }

    // Every kind except NumPad, BleNumPad included, gets a CQuillet page.
    KeypadPage& open(KeypadKind kind) {
        if (kind == KeypadKind::NumPad)
            m_page = std::make_unique<CNumPad>(&hub);
        else
            m_page = std::make_unique<CQuillet>(&hub);
        m_page->Create(kind == KeypadKind::NumPad ? CNumPad::IDD : CQuillet::IDD, &hub);
        m_page->show();
        QCoreApplication::processEvents();
        return *m_page;
    }
    void send(UINT id) {
        platform::SendCommand(m_page.get(), id);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    bool waitFor(const std::function<bool()>& done) {
        // A timeout returns false, which the callers' ASSERT_TRUE turns into a failure.
        return QTest::qWaitFor([&] { return done() && !m_page->IsBusy(); }, 10000);
    }

    firmwaretest::Bench bench;
    testsupport::ScopedScriptedPrompts prompts;
    RecordingHub hub;

private:
    std::unique_ptr<KeypadPage> m_page;
};

// The BLE page shows "DISCONNECTED!" at 450 x 730, hides firmware update and the second layout
// button, checks the first layout button, and has no LAYER1 button at all.
TEST_F(KeypadPageWidgetTest, WithoutAKeypadThePageShowsDisconnectedAndItsKeys) {
    KeypadPage& page = open(KeypadKind::BleNumPad);
    EXPECT_EQ(page.StatusText(), "DISCONNECTED!");
    EXPECT_EQ(page.size(), QSize(450, 730));
    EXPECT_EQ(page.KeyButton(4)->Look().lowerText, "TAB");
    EXPECT_EQ(page.KeyButton(10)->geometry(), QRect(329, 497, 82, 173));
    EXPECT_FALSE(page.PageButton(KeypadPage::IDC_FWUPDATE)->isVisible());
    EXPECT_FALSE(page.PageButton(IDC_KEYPAD_LAYOUT_FIRST + 1)->isVisible());
    EXPECT_TRUE(page.PageButton(IDC_KEYPAD_LAYOUT_FIRST)->Look().checkedLook);
    EXPECT_EQ(page.PageButton(KeypadPage::IDC_LAYER1), nullptr);
}

// A second OK must not send a second exit.
TEST_F(KeypadPageWidgetTest, OkWithNothingChangedLeavesOnce) {
    KeypadPage& page = open(KeypadKind::NumPad);
    send(IDOK);
    send(IDOK);
    EXPECT_EQ(std::count(hub.received.begin(), hub.received.end(), ID_TRAY_EXIT), 1);
    EXPECT_FALSE(page.isVisible());
}

// An edit that cannot reach the keypad is told, and leaving then asks first.
TEST_F(KeypadPageWidgetTest, AFailedWriteIsToldAndMinimiseAsksBeforeLeaving) {
    KeypadPage& page = open(KeypadKind::BleNumPad);
    // The failed write must produce a message matching this text.
    prompts->expectMessage(QStringLiteral("0x1C6C:0xE001"));
    // Key 0 is selected and then given mute; the write that follows fails because no keypad is
    // present.
    page.OnKeyButton(0);
    send(ID_KEYPAD_MUTE);
    ASSERT_TRUE(waitFor([&] { return page.WriteCount() >= 1; }));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_FALSE(page.LastWriteOk());
    // The edit stays in the working block even though the device block never received it.
    EXPECT_NE(page.WorkingBlock(), page.DeviceBlock());

    // Cancel keeps the page open and sends nothing; No leaves without applying and sends
    // IDC_HUB_TO_TRAY.
    prompts->expectMessage(QStringLiteral("Do you want to apply?"), platform::PromptAnswer::Cancel);
    send(KeypadPage::IDC_MIN);
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_TRUE(hub.received.empty());
    EXPECT_TRUE(page.isVisible());

    prompts->expectMessage(QStringLiteral("Do you want to apply?"), platform::PromptAnswer::No);
    send(KeypadPage::IDC_MIN);
    EXPECT_EQ(hub.received, std::vector<UINT>{IDC_HUB_TO_TRAY});
}

// The NumPad's macro bits end at the 23rd macro: the 25th stores nothing.
TEST_F(KeypadPageWidgetTest, MacroBeyondTheNumPadsBitsStoresNothing) {
    KeypadPage& page = open(KeypadKind::NumPad);
    const KeypadReprogramBlock before = page.WorkingBlock();
    page.OnKeyButton(3);
    // ID_KEYPAD_MACRO_FIRST + 24 is the 25th macro, past the NumPad's bits, so nothing is stored
    // or written.
    send(ID_KEYPAD_MACRO_FIRST + 24);
    EXPECT_EQ(page.WorkingBlock(), before);
    EXPECT_EQ(page.WriteCount(), 0);
    EXPECT_FALSE(page.IsBusy());
}

// A key map whose 22 records are all in use by other entries has no room for another key:
// the edit is refused with a message and nothing is written.
TEST_F(KeypadPageWidgetTest, FullKeyMapRefusesTheEdit) {
    // The count is set to the maximum and each record gets a nonzero Target[5], so every record
    // counts as in use.
    KeypadReprogramBlock full = emptyKeypadBlock(KeypadKind::BleNumPad);
    full.Count = KEYPAD_RECORD_COUNT_MAX;
    for (auto& record : full.Records)
        record.Target[5] = 0x01;
    const KeypadBlockImage image = full.encode();
    const QString path = firmwaretest::writeFile(bench.path(QStringLiteral("full.QXN")),
                                                 std::vector<BYTE>(image.begin(), image.end()));
    KeypadPage& page = open(KeypadKind::BleNumPad);
    prompts->expectFileDialog(path);
    prompts->expectMessage({}); // the keypad is not there to take the map
    send(KeypadPage::IDC_OPEN);
    ASSERT_TRUE(waitFor([&] { return page.WriteCount() >= 1; }));
    const int writes = page.WriteCount();
    // The refusal of the volume-up edit expects a message; afterwards the block still encodes to
    // the file's image and no further write was made.
    prompts->expectMessage({});
    page.OnKeyButton(0);
    send(ID_KEYPAD_VOLUME_UP);
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.WorkingBlock().encode(), image);
    EXPECT_EQ(page.WriteCount(), writes);
    EXPECT_FALSE(page.IsBusy());
}

TEST_F(KeypadPageWidgetTest, LedButtonsSwapTheirLooks) {
    KeypadPage& page = open(KeypadKind::NumPad);
    // At first the NumLock LED button is checked and disabled, while the layer LED button is
    // enabled.
    EXPECT_TRUE(page.PageButton(KeypadPage::IDC_NUMLOCK_LED)->Look().checkedLook);
    EXPECT_FALSE(page.PageButton(KeypadPage::IDC_NUMLOCK_LED)->isEnabled());
    EXPECT_TRUE(page.PageButton(KeypadPage::IDC_LAYER_LED)->isEnabled());
    // No keypad to tell: the message says so and the buttons go back.
    prompts->expectMessage(QStringLiteral("did not answer"));
    // Sent without flushing events, so the next line sees the checked look the click sets at once;
    // the reply that never comes later restores LedMode 0 and the NumLock look.
    platform::SendCommand(&page, KeypadPage::IDC_LAYER_LED);
    EXPECT_TRUE(page.PageButton(KeypadPage::IDC_LAYER_LED)->Look().checkedLook);
    ASSERT_TRUE(waitFor([&] { return prompts->scriptDone(); }));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(page.LedMode(), 0);
    EXPECT_TRUE(page.PageButton(KeypadPage::IDC_NUMLOCK_LED)->Look().checkedLook);
}

} // namespace
