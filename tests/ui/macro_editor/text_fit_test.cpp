/*
 * Opens each macro window (the editor, the recorder, the mouse-add dialog on top of an editor, and
 * the device macro viewer) on an empty or filled macro, shows it, and asks TextFitCheck for labels
 * that overflow their boxes. Every window gets its picture saved under its own name, whatever
 * faults are reported.
 */
#include "macro_test_support.h"
#include "macros/ui/add_mouse.h"
#include "macros/ui/macro_edit.h"
#include "macros/ui/macro_rec.h"
#include "macros/ui/macro_viewer.h"
#include "support/scripted_prompts.h"
#include "support/text_fit/text_fit.h"

#include <cstring>

#include <gmock/gmock.h>

using namespace macrotest;
using testing::IsEmpty;

namespace {

// Every label of the macro windows fits its box in the program's fonts, and a picture of each
// is kept for a person to look at.
class MacroTextFitTest : public ::testing::Test {
protected:
    void SetUp() override { resetMacroSettings(); }

    // Showing the window first lets the check measure the laid-out labels; the picture name is
    // added to any failure so it tells which window failed.
    void expectFits(QWidget& window, const QString& picture) {
        window.show();
        EXPECT_THAT(check.faults(window), IsEmpty()) << picture.toStdString();
        EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(window, picture));
    }

    testsupport::ScopedScriptedPrompts prompts;
    testsupport::TextFitCheck check;
    CMacro macro;
};

TEST_F(MacroTextFitTest, Editor) {
    CMacroEdit editor;
    editor.macro = &macro;
    // The editor windows are given skipIndex 0 together with their macro before Create.
    editor.skipIndex = 0;
    ASSERT_TRUE(editor.Create(CMacroEdit::IDD, nullptr));
    expectFits(editor, QStringLiteral("fit_macro_editor"));
}

TEST_F(MacroTextFitTest, Recorder) {
    CMacroRec recorder;
    recorder.macro = &macro;
    ASSERT_TRUE(recorder.Create(CMacroRec::IDD, nullptr));
    expectFits(recorder, QStringLiteral("fit_macro_recorder"));
}

TEST_F(MacroTextFitTest, AddMouse) {
    CMacroEdit editor;
    editor.macro = &macro;
    editor.skipIndex = 0;
    ASSERT_TRUE(editor.Create(CMacroEdit::IDD, nullptr));
    CAddMouse dialog(&editor);
    ASSERT_TRUE(dialog.Create(CAddMouse::IDD, &editor));
    expectFits(dialog, QStringLiteral("fit_macro_add_mouse"));
}

TEST_F(MacroTextFitTest, Viewer) {
    DeviceMacro stored;
    // Copies DEVICE_MACRO_NAME_SIZE bytes of the 20-character text into the name field, so the
    // viewer shows a name that fills the field.
    std::memcpy(stored.name.data(), "TwentyBytesLongName!", DEVICE_MACRO_NAME_SIZE);
    stored.repeat = -2;
    stored.items = {{0x4001, 33, {}}, {0x4020, 100, {}}, {0x4001, 0, {}}};
    stored.itemCount = 3;
    CMacroViewer viewer;
    viewer.macro = &stored;
    viewer.Create(CMacroViewer::IDD, nullptr);
    expectFits(viewer, QStringLiteral("fit_macro_viewer"));
}

} // namespace
