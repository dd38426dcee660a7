// Macros made in the manager's editor and recorder from input that reaches the program as
// key and mouse events, through the hub's raw input, then stored into the keyboard.

#include "controls/ui/gdip_button.h"
#include "keyentry/remap_target.h"
#include "keyentry/ui/keyboard_add.h"
#include "macro_page.h"
#include "macro_test_support.h"
#include "macros/ui/add_delay.h"
#include "macros/ui/add_keyboard.h"
#include "macros/ui/macro_edit.h"
#include "macros/ui/macro_edit_look.h"
#include "macros/ui/macro_rec.h"
#include "macros/ui/rec_status.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

using namespace macrotest;

constexpr int kKeyA = 0x1E41;
constexpr UINT kLeftAltControl = 1079;
constexpr int kLeftAlt = 0x3812;
constexpr std::uint32_t kAbsoluteMove = MOUSE_MOVE | MOUSE_ABSOLUTE;

class MacrosFromInput : public ManagerTest {
protected:
    MacrosFromInput() {
        resetMacroSettings();
        SetMacroPointer({[] { return QPoint(100, 200); }, [] { return 0; }});
        CMacroRec::SetTimeSource([this] { return m_now; });
        page.Create(0, nullptr);
    }
    ~MacrosFromInput() override {
        CMacroRec::SetTimeSource({});
        SetMacroPointer({});
    }

    // Stores the manager's last PC macro into the keyboard and checks what it holds.
    void applyLastMacro(CMacroDlg& manager) {
        manager.MacroList().setCurrentRow(manager.MacroList().count() - 1);
        manager.Button(CMacroDlg::IDC_MACRO_TO_DEVICE)->click();
        m_applied = theDeviceMacros;
        manager.Button(IDOK)->click();
    }
    void expectKeyboardHoldsApplied(devsim::Device& keyboard) const {
        ASSERT_EQ(m_applied.size(), 1u);
        const std::vector<BYTE> expected = storeImage(m_applied);
        EXPECT_EQ(keyboard.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR,
                                     static_cast<std::uint32_t>(expected.size())),
                  expected);
    }

    // The event at that time of the recorder's clock; the posted command runs at once.
    template <typename Inject>
    void at(DWORD time, Inject inject) {
        m_now = time;
        inject();
        QApplication::processEvents();
    }

    HubInput m_hub;
    MacroPage page;
    DWORD m_now = 0;
    std::vector<DeviceMacro> m_applied;
};

TEST_F(MacrosFromInput, TheEditorBuildsAMacroEventByEvent) {
    devsim::Device& keyboard = plug();
    const int result = page.RunMacroManager(kZephyk, [&](CMacroDlg& manager) {
        whenShown<CMacroEdit>([](CMacroEdit& editor) {
            editor.NameEdit().setText(QStringLiteral("Typed"));
            whenShown<CAddKeyboard>([](CAddKeyboard& keys) {
                QTest::keyPress(keys.windowHandle(), Qt::Key_A);
                QTest::keyRelease(keys.windowHandle(), Qt::Key_A);
                // A key picked on the on-screen keyboard goes in the same way.
                whenShown<CKeyboardAdd>([](CKeyboardAdd& picker) {
                    picker.KeyControl(*KeyIndexOfControl(kLeftAltControl))->click();
                });
                keys.KeyButton().click();
                keys.OnOK();
            });
            editor.Button(CMacroEdit::IDC_ADD_KEYBOARD)->click();
            whenShown<CAddDelay>([](CAddDelay& pause) {
                pause.DelayEdit().setText(QStringLiteral("250"));
                pause.OnOK();
            });
            editor.Button(CMacroEdit::IDC_ADD_DELAY)->click();
            // The position-capture key adds where the pointer is.
            QTest::keyClick(editor.windowHandle(), Qt::Key_F10);
            EXPECT_TRUE(saveScreenshot(editor.grab().toImage(), "macro_editor_built"));
            editor.Button(IDOK)->click();
        });
        manager.Button(CMacroDlg::IDC_MACRO_NEW)->click();
        applyLastMacro(manager);
    });
    ASSERT_EQ(result, static_cast<int>(IDOK));
    ASSERT_EQ(names(theMacros), (QStringList{"Alpha", "Beta", "Typed"}));
    EXPECT_EQ(theMacros[2].events,
              (std::vector<MacroEvent>{MacroEvent::start(), key(kKeyA, MACRO_KEY_PRESS), delay(33),
                                       key(kKeyA, MACRO_KEY_RELEASE), delay(33),
                                       // after a release the picker's key goes in as a release
                                       key(kLeftAlt, MACRO_KEY_RELEASE), delay(33), delay(250),
                                       mouse(100, 200, kAbsoluteMove)}));
    EXPECT_EQ(fileMacros(m_macroFile)[2], theMacros[2]);
    expectKeyboardHoldsApplied(keyboard);
}

TEST_F(MacrosFromInput, TheRecorderRecordsKeysAndClicksWithTheirPauses) {
    devsim::Device& keyboard = plug();
    g_AppIni.RecOptions = RECOPT_KEYS | RECOPT_BUTTONS | RECOPT_POSITION | RECOPT_ABSOLUTE | RECOPT_DELAYS;
    g_AppIni.Exchange(true);
    const int result = page.RunMacroManager(kZephyk, [&](CMacroDlg& manager) {
        whenShown<CMacroRec>([&](CMacroRec& recorder) {
            at(1000, [&] { QTest::keyClick(recorder.windowHandle(), Qt::Key_F11); });
            ASSERT_TRUE(recorder.IsRecording());
            ASSERT_NE(g_pRecStatus, nullptr);
            EXPECT_FALSE(manager.isVisible());
            // What the user does lands on the status strip, the program's one window in view.
            QWindow* strip = g_pRecStatus->windowHandle();
            at(1500, [&] { QTest::keyPress(strip, Qt::Key_A); });
            at(1620, [&] { QTest::keyRelease(strip, Qt::Key_A); });
            at(1700, [&] { QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(20, 20)); });
            at(1710, [&] { QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(20, 20)); });
            at(2000, [&] { QTest::keyClick(strip, Qt::Key_F11); });
            EXPECT_FALSE(recorder.IsRecording());
            EXPECT_TRUE(manager.isVisible());
            recorder.RefreshList();
            EXPECT_TRUE(saveScreenshot(recorder.grab().toImage(), "macro_recorder_recorded"));
            recorder.Button(IDOK)->click();
        });
        manager.Button(CMacroDlg::IDC_MACRO_REC)->click();
        applyLastMacro(manager);
    });
    ASSERT_EQ(result, static_cast<int>(IDOK));
    ASSERT_EQ(names(theMacros), (QStringList{"Alpha", "Beta", "Macro Rec. 1"}));
    // The pause before the first key is not recorded, nor the 10 ms of the click.
    EXPECT_EQ(theMacros[2].events,
              (std::vector<MacroEvent>{
                  MacroEvent::start(), key(kKeyA, MACRO_KEY_PRESS), delay(120), key(kKeyA, MACRO_KEY_RELEASE),
                  delay(80), mouse(100, 200, kAbsoluteMove), delay(20), mouse(0, 0, MOUSE_LEFTDOWN),
                  mouse(100, 200, kAbsoluteMove), delay(20), mouse(0, 0, MOUSE_LEFTUP)}));
    EXPECT_EQ(fileMacros(m_macroFile)[2], theMacros[2]);
    expectKeyboardHoldsApplied(keyboard);
}

} // namespace
