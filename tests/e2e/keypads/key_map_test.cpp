#include "e2e/firmware/macro_store.h"
#include "keypad_fixture.h"
#include "keypads/keypad_layout.h"
#include "keypads/keypad_menu_commands.h"
#include "keypads/keypad_target.h"
#include "macros/macro.h"
#include "macros/ui/macro_dlg.h"
#include "macros/ui/macro_edit.h"
#include "support/tooltip_probe.h"
#include "support/when_shown.h"

#include <QLineEdit>
#include <QListWidget>

namespace keypadtest {
namespace {

using testing::HasSubstr;

class KeyMapTest : public KeypadPageTest, public testing::WithParamInterface<KeypadCase> {};

// A fresh keypad has no key map: the page writes an empty one, and every edit after that
// reaches the flash as the exact key map.
TEST_P(KeyMapTest, EditsReachTheFlashAsTheExactKeyMap) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    KeypadPage& keypad = open(kind);
    const DWORD address = keypadModel(kind).layerAddresses[0];
    EXPECT_EQ(keypad.StatusText(), "FW Ver 1.00");
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(flash(device, address), bytes(keyMap(kind, {})));

    chooseFromMenu(0, ID_KEYPAD_VOLUME_UP);
    ASSERT_TRUE(waitForWrites(2));
    const std::vector<BYTE> written = flash(device, address);
    // Count 1, then key 0's source bit and the function flag with the VOLUME UP bit.
    EXPECT_EQ(written[12], 1);
    EXPECT_EQ(written[13], 0);
    EXPECT_EQ(written[14 + KeypadKeys[0].sourceByte], KeypadKeys[0].sourceMask);
    EXPECT_EQ(written[14 + 22 + 11], 0x40);
    EXPECT_EQ(written[14 + 22 + 9], 0x01);
    EXPECT_EQ(written, bytes(keyMap(kind, {{0, functionTarget(KeypadFunction::VolumeUp)}})));
    EXPECT_EQ(keypad.KeyButton(0)->Look().overlayId, 257u);
    EXPECT_THAT(keypad.KeyButton(0)->Look().toolTip.toStdString(), HasSubstr("Volume Up"));

    // A key through the key picker: A with left Shift reads A+Shift.
    pickKeysNext({{3, 0x08}, {2, 0x10}});
    chooseFromMenu(1, ID_KEYPAD_KEYBOARD);
    ASSERT_TRUE(waitForWrites(3));
    KeypadTarget picked{};
    picked[3] = 0x08;
    picked[2] = 0x10;
    EXPECT_EQ(flash(device, address),
              bytes(keyMap(kind, {{0, functionTarget(KeypadFunction::VolumeUp)}, {1, picked}})));
    EXPECT_EQ(keypad.KeyButton(1)->Look().lowerText, "A+Shift");

    chooseFromMenu(0, ID_KEYPAD_DEFAULT);
    ASSERT_TRUE(waitForWrites(4));
    EXPECT_EQ(flash(device, address), bytes(keyMap(kind, {{1, picked}})));
    EXPECT_EQ(keypad.KeyButton(0)->Look().overlayId, 0u);

    platform::SendCommand(&keypad, IDC_KEYPAD_LAYOUT_FIRST + LAYOUT_STANDARD);
    ASSERT_TRUE(waitForWrites(5));
    EXPECT_EQ(flash(device, address), bytes(keyMap(kind, {{1, picked}}, LAYOUT_STANDARD)));
    EXPECT_TRUE(keypad.PageButton(IDC_KEYPAD_LAYOUT_FIRST + LAYOUT_STANDARD)->Look().checkedLook);
    EXPECT_FALSE(keypad.PageButton(IDC_KEYPAD_LAYOUT_FIRST)->Look().checkedLook);
    EXPECT_TRUE(device.protocolErrors().empty());
    screenshot(QStringLiteral("keypad_page_%1.png").arg(QString::fromLatin1(GetParam().name)));

    // Nothing is left to apply, so OK leaves at once, and only once.
    platform::SendCommand(&keypad, IDOK);
    platform::SendCommand(&keypad, IDOK);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(hub.count(ID_TRAY_EXIT), 1);
}

// A key set free shows the label an edit gives it, not the reset caption: "Enter" and "Del",
// through DEFAULT and DISABLE on the NumPad and an empty pick on the BLE NumPad, whose keys
// go to the picker at once. Later edits of other keys leave them so.
TEST_P(KeyMapTest, AFreedKeyShowsItsEditLabel) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    KeypadTarget picked{};
    picked[3] = 0x08;
    device.writeFlash(REGION_DATAFLASH, keypadModel(kind).layerAddresses[0],
                      keyMap(kind, {{10, picked}, {21, picked}}));
    KeypadPage& keypad = open(kind);
    ASSERT_EQ(keypad.WorkingBlock().Count, 2);
    const struct {
        std::size_t key;
        UINT command;
        const char* label;
    } freed[] = {{10, ID_KEYPAD_DEFAULT, "Enter"}, {21, ID_KEYPAD_DISABLE, "Del"}};
    int writes = keypad.WriteCount();
    for (const auto& key : freed) {
        if (kind == KeypadKind::NumPad) {
            chooseFromMenu(key.key, key.command);
        } else {
            pickKeysNext({});
            keypad.OnKeyButton(key.key);
        }
        ASSERT_TRUE(waitForWrites(++writes)) << key.label;
        EXPECT_EQ(keypad.KeyButton(key.key)->Look().lowerText, QString::fromLatin1(key.label));
    }
    EXPECT_EQ(keypad.WorkingBlock().Count, 0);

    chooseFromMenu(0, ID_KEYPAD_MUTE);
    ASSERT_TRUE(waitForWrites(++writes));
    chooseFromMenu(0, ID_KEYPAD_DEFAULT);
    ASSERT_TRUE(waitForWrites(++writes));
    for (const auto& key : freed)
        EXPECT_EQ(keypad.KeyButton(key.key)->Look().lowerText, QString::fromLatin1(key.label)) << key.label;
    // Keys never edited keep their reset captions.
    EXPECT_EQ(keypad.KeyButton(4)->Look().lowerText, QStringLiteral("TAB"));
}

// The tooltip reads as text: its heading, a line, and the key's caption or what it sends,
// a device's macro name shown as the device has it.
TEST_P(KeyMapTest, ToolTipsShowTheirTextWithTheDevicesNamesAsTheyAre) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    firmwaretest::storeDeviceMacros(device, {"a<b> & c"});
    const std::optional<KeypadTarget> macro = macroTarget(kind, 0);
    ASSERT_TRUE(macro.has_value());
    device.writeFlash(REGION_DATAFLASH, keypadModel(kind).layerAddresses[0], keyMap(kind, {{6, *macro}}));
    KeypadPage& keypad = open(kind);
    ASSERT_EQ(keypad.KeyButton(6)->Look().lowerText, QStringLiteral("a<b> & c"));

    const std::optional<testsupport::ShownToolTip> replaced =
        testsupport::hoverForToolTip(*keypad.KeyButton(6));
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->plain.simplified(), QStringLiteral("Replaced Key a<b> & c"))
        << replaced->text.toStdString();
    EXPECT_TRUE(replaced->text.contains(QStringLiteral("a&lt;b&gt; &amp; c")))
        << replaced->text.toStdString();
    testsupport::saveWithToolTip(
        keypad, *keypad.KeyButton(6), QStringLiteral(TOLVARN_SCREENSHOT_DIR),
        QStringLiteral("keypad_key_tooltip_%1.png").arg(QString::fromLatin1(GetParam().name)));

    const std::optional<testsupport::ShownToolTip> own = testsupport::hoverForToolTip(*keypad.KeyButton(4));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->plain.simplified(),
              (QStringLiteral("Key ") + keypad.KeyButton(4)->Look().lowerText).simplified())
        << own->text.toStdString();
    QToolTip::hideText();
}

// A key map that is already on the keypad shows on its keys.
TEST_P(KeyMapTest, ShowsTheKeyMapItReads) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    const auto image = keyMap(kind, {{4, calculatorTarget(kind)}, {6, mouseButtonTarget(KEYPAD_MOUSE_LEFT)}},
                              LAYOUT_MODIFIED);
    device.writeFlash(REGION_DATAFLASH, keypadModel(kind).layerAddresses[0], image);
    KeypadPage& keypad = open(kind);
    EXPECT_EQ(keypad.WorkingBlock().encode(), image);
    EXPECT_EQ(keypad.KeyButton(4)->Look().overlayId, 272u);
    EXPECT_THAT(keypad.KeyButton(4)->Look().toolTip.toStdString(), HasSubstr("Calculator"));
    EXPECT_TRUE(keypad.PageButton(IDC_KEYPAD_LAYOUT_LAST)->Look().checkedLook);
    // Nothing to repair: nothing is written.
    EXPECT_TRUE(bench.sent(HIDCMD_ERASE).empty());
}

// The key picker is open when the page begins to read the keypad (the load the poll sets off
// after a replug), and the keypad's map is not the one the page showed: the key picked lands
// on the map read and goes to the keypad with it.
TEST_P(KeyMapTest, AKeyPickedWhileAReadBeginsLandsOnTheMapTheReadBrings) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    KeypadPage& keypad = open(kind);
    ASSERT_TRUE(waitForWrites(1));
    const DWORD address = keypadModel(kind).layerAddresses[0];
    const auto stored = keyMap(kind, {{4, calculatorTarget(kind)}});
    device.writeFlash(REGION_DATAFLASH, address, stored);
    devsim::Faults slow;
    slow.replyDelay = std::chrono::milliseconds(20);
    device.setFaults(slow);

    bool readBegun = false;
    QTimer picking;
    QObject::connect(&picking, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* picker = qobject_cast<CKeyboard*>(widget);
            if (picker == nullptr || !picker->isVisible())
                continue;
            picking.stop();
            // Without handling events in between: the read cannot end before the pick.
            platform::SendCommand(&keypad, KeypadPage::IDC_LOAD);
            readBegun = keypad.IsReadingKeyMap();
            picker->m_KeyBitmap[3] |= 0x08;
            picker->m_nKeyCount = 1;
            picker->EndDialog(static_cast<int>(IDOK));
            return;
        }
    });
    picking.start(10);
    chooseFromMenu(1, ID_KEYPAD_KEYBOARD);
    ASSERT_TRUE(readBegun);

    KeypadTarget picked{};
    picked[3] = 0x08;
    const auto expected = bytes(keyMap(kind, {{4, calculatorTarget(kind)}, {1, picked}}));
    ASSERT_TRUE(waitForWrites(2));
    EXPECT_EQ(flash(device, address), expected);
    EXPECT_EQ(bytes(keypad.DeviceBlock().encode()), expected);
    EXPECT_EQ(keypad.KeyButton(1)->Look().lowerText, QStringLiteral("A"));
    EXPECT_EQ(keypad.KeyButton(4)->Look().overlayId, 272u);
}

// The function menu lists the program's device macros as they are now: a macro the manager
// added is there at once, without the keypad being read again, and names the key it is put on.
TEST_P(KeyMapTest, AMacroTheManagerAddsIsInTheMenuWithoutAnotherRead) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    firmwaretest::storeDeviceMacros(device, {"First"});
    KeypadPage& keypad = open(kind);
    ASSERT_TRUE(waitForWrites(1));
    const int loads = keypad.LoadCount();

    testsupport::whenShown<CMacroDlg>([](CMacroDlg& manager) {
        EXPECT_TRUE(manager.AddDeviceMacro(CMacro::New(QStringLiteral("Second"))));
        manager.OnApply();
    });
    platform::SendCommand(&keypad, KeypadPage::IDC_MACRO);
    // The key map is written again after the manager, as it names macros by their place.
    ASSERT_TRUE(waitForWrites(2));

    keypad.OnKeyButton(0);
    CMenuXP* menu = keypad.FunctionMenu();
    ASSERT_NE(menu, nullptr);
    QAction* first = findAction(*menu, ID_KEYPAD_MACRO_FIRST);
    QAction* second = findAction(*menu, ID_KEYPAD_MACRO_FIRST + 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("First"));
    EXPECT_EQ(second->text(), QStringLiteral("Second"));
    menu->close();
    QCoreApplication::processEvents();

    chooseFromMenu(0, ID_KEYPAD_MACRO_FIRST + 1);
    ASSERT_TRUE(waitForWrites(3));
    EXPECT_EQ(keypad.LoadCount(), loads) << "the keypad was not read again";
    EXPECT_EQ(keypad.KeyButton(0)->Look().lowerText, QStringLiteral("Second"));
    const std::optional<KeypadTarget> macro = macroTarget(kind, 1);
    ASSERT_TRUE(macro.has_value());
    EXPECT_EQ(flash(device, keypadModel(kind).layerAddresses[0]), bytes(keyMap(kind, {{0, *macro}})));
}

// A macro renamed in the manager (edited under a new name, sent to the keypad and the old one
// taken off) is in the menu under its new name without another read, and the key on it says so.
TEST_P(KeyMapTest, AMacroTheManagerRenamesIsInTheMenuUnderItsNewName) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    firmwaretest::storeDeviceMacros(device, {"First"});
    const std::optional<KeypadTarget> macro = macroTarget(kind, 0);
    ASSERT_TRUE(macro.has_value());
    const DWORD address = keypadModel(kind).layerAddresses[0];
    device.writeFlash(REGION_DATAFLASH, address, keyMap(kind, {{0, *macro}}));
    KeypadPage& keypad = open(kind);
    ASSERT_EQ(keypad.KeyButton(0)->Look().lowerText, QStringLiteral("First"));
    const int loads = keypad.LoadCount();
    const int writes = keypad.WriteCount();

    prompts->expectMessage(QStringLiteral("First"), platform::PromptAnswer::Yes);
    testsupport::whenShown<CMacroDlg>([](CMacroDlg& manager) {
        testsupport::whenShown<CMacroEdit>([](CMacroEdit& editor) {
            editor.NameEdit().setText(QStringLiteral("First"));
            editor.Button(IDOK)->click();
        });
        manager.Button(CMacroDlg::IDC_MACRO_NEW)->click();
        ASSERT_EQ(manager.MacroList().count(), 1);
        manager.MacroList().setCurrentRow(0);
        testsupport::whenShown<CMacroEdit>([](CMacroEdit& editor) {
            editor.NameEdit().setText(QStringLiteral("Renamed"));
            editor.Button(IDOK)->click();
        });
        manager.Button(CMacroDlg::IDC_MACRO_EDIT)->click();
        manager.Button(CMacroDlg::IDC_MACRO_TO_DEVICE)->click();
        manager.DeviceMacroList().setCurrentRow(0);
        manager.Button(CMacroDlg::IDC_DEVICE_MACRO_DELETE)->click();
        ASSERT_EQ(manager.DeviceMacroList().count(), 1);
        manager.OnApply();
    });
    platform::SendCommand(&keypad, KeypadPage::IDC_MACRO);
    ASSERT_TRUE(waitForWrites(writes + 1));

    keypad.OnKeyButton(1);
    CMenuXP* menu = keypad.FunctionMenu();
    ASSERT_NE(menu, nullptr);
    QAction* first = findAction(*menu, ID_KEYPAD_MACRO_FIRST);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(findAction(*menu, ID_KEYPAD_MACRO_FIRST + 1), nullptr);
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(keypad.LoadCount(), loads) << "the keypad was not read again";
    EXPECT_EQ(keypad.KeyButton(0)->Look().lowerText, QStringLiteral("Renamed"));
    EXPECT_EQ(flash(device, address), bytes(keyMap(kind, {{0, *macro}})));
}

// A fresh keypad gets an empty key map once it is read. OK and minimise given while a write
// is under way wait for its end: it carries what the page holds, so nothing is asked and the
// page goes once it went through. After a write that failed, the map it carried is unapplied
// and that is asked about.
TEST_P(KeyMapTest, LeavingWaitsForTheWriteUnderWay) {
    const KeypadKind kind = GetParam().kind;
    for (const bool writeFails : {false, true}) {
        SCOPED_TRACE(writeFails ? "the write fails" : "the write goes through");
        closePage();
        QCoreApplication::sendPostedEvents();
        hub.received.clear();
        devsim::Device& device = plug(kind);
        const std::vector<BYTE> before = flash(device, keypadModel(kind).layerAddresses[0]);
        devsim::Faults held;
        held.heldReplyCode = HIDCMD_ERASE;
        device.setFaults(held);
        KeypadPage& keypad = open(kind, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return keypad.IsApplying(); }, kPatienceMs));
        prompts->allowMessages(false);
        platform::SendCommand(&keypad, KeypadPage::IDC_MIN);
        platform::SendCommand(&keypad, IDOK);
        platform::SendCommand(&keypad, IDOK);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(hub.count(IDC_HUB_TO_TRAY), 0);
        EXPECT_EQ(hub.count(ID_TRAY_EXIT), 0);
        EXPECT_TRUE(keypad.isVisible());

        devsim::Faults release;
        if (writeFails) {
            release.zeroStatus = true;
            release.zeroStatusCode = HIDCMD_ERASE;
            prompts->expectMessage(QStringLiteral("erase"));
            prompts->expectMessage(QStringLiteral("Your data has changed"), platform::PromptAnswer::No);
            prompts->expectMessage(QStringLiteral("Your data has changed"), platform::PromptAnswer::No);
        }
        device.setFaults(release);
        ASSERT_TRUE(QTest::qWaitFor([&] { return hub.count(ID_TRAY_EXIT) == 1; }, kPatienceMs));
        EXPECT_EQ(hub.count(IDC_HUB_TO_TRAY), 1);
        EXPECT_TRUE(prompts->scriptDone()) << prompts->texts().join('|').toStdString();
        EXPECT_EQ(flash(device, keypadModel(kind).layerAddresses[0]),
                  writeFails ? before : bytes(keyMap(kind, {})));
        device.unplug();
        prompts->allowMessages(true);
    }
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeyMapTest, testing::ValuesIn(kBothKeypads),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace keypadtest
