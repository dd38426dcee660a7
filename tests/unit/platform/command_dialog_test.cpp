/*
 * Exercises the dialog base class. Create and DestroyWindow run the init and destroy hooks once
 * each, however often they are called. Enter, Escape and closing the window end the dialog with
 * IDOK or IDCANCEL. DoModal runs a loop that ends through EndDialog, through an end during init,
 * or through the dialog being deleted. A subclass counts the hook calls, and the last test binds a
 * button to a handler registered in a constructor.
 */
#include "platform/command_ids.h"
#include "platform/ui/command_dialog.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Counts how often each hook runs, so repeated Create and DestroyWindow calls can be checked.
class Dialog : public platform::CommandDialog {
public:
    using CommandDialog::CommandDialog;
    int initRuns = 0;
    int destroyRuns = 0;

protected:
    bool OnInitDialog() override {
        ++initRuns;
        return true;
    }
    void OnDestroy() override { ++destroyRuns; }
};

TEST(CommandDialog, IsMadeOnceAndEndsOnce) {
    Dialog dialog;
    EXPECT_TRUE(dialog.Create(420, nullptr));
    // A second Create on a dialog already made still returns true but does not run OnInitDialog
    // again.
    EXPECT_TRUE(dialog.Create(420, nullptr));
    EXPECT_EQ(dialog.initRuns, 1);
    EXPECT_EQ(dialog.TemplateId(), 420u);
    dialog.DestroyWindow();
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.destroyRuns, 1);
}

TEST(CommandDialog, EnterAndEscapeSendOkAndCancel) {
    Dialog enter;
    enter.Create(1, nullptr);
    enter.show();
    QTest::keyClick(&enter, Qt::Key_Return);
    EXPECT_TRUE(enter.IsEnded());
    EXPECT_EQ(enter.Result(), static_cast<int>(IDOK));

    Dialog escape;
    escape.Create(1, nullptr);
    escape.show();
    QTest::keyClick(&escape, Qt::Key_Escape);
    EXPECT_EQ(escape.Result(), static_cast<int>(IDCANCEL));
    EXPECT_FALSE(escape.isVisible());
}

TEST(CommandDialog, ClosingTheWindowSendsCancel) {
    Dialog dialog;
    dialog.Create(1, nullptr);
    dialog.show();
    dialog.close();
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.Result(), static_cast<int>(IDCANCEL));
}

// Hiding the dialog does not end the modal loop; only EndDialog's code becomes DoModal's result.
// DoModal runs both hooks itself. The timers are parented to the dialog so they go with it.
TEST(CommandDialog, ModalLoopOutlivesHidingAndEndsWithEndDialog) {
    Dialog dialog;
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.hide(); });
    QTimer::singleShot(10, &dialog, [&dialog] {
        EXPECT_FALSE(dialog.IsEnded());
        dialog.EndDialog(5);
    });
    EXPECT_EQ(dialog.DoModal(), 5);
    EXPECT_EQ(dialog.initRuns, 1);
    EXPECT_EQ(dialog.destroyRuns, 1);
}

TEST(CommandDialog, ADialogEndedWhileMadeIsNotShown) {
    class EndsAtOnce : public platform::CommandDialog {
    protected:
        // Ending inside OnInitDialog and returning false makes DoModal return the code without
        // ever showing the dialog.
        bool OnInitDialog() override {
            EndDialog(7);
            return false;
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CommandDialog, ADialogDeletedInItsLoopEndsTheLoop) {
    // A QPointer is needed because the dialog is deleted from inside its own loop. The loop then
    // returns IDCANCEL and the pointer reads null.
    QPointer<Dialog> dialog = new Dialog;
    QTimer::singleShot(0, [dialog] { delete dialog.data(); });
    EXPECT_EQ(dialog->DoModal(), static_cast<int>(IDCANCEL));
    EXPECT_TRUE(dialog.isNull());
}

TEST(CommandDialog, BoundButtonsSendTheirIds) {
    UINT received = 0;
    class Table : public Dialog {
    public:
        explicit Table(UINT& received) {
            // The handler is in m_commands before BindButton runs, so the click reaches it with
            // the bound id.
            m_commands.on(1234, [&received](UINT id) { received = id; });
        }
    } table(received);
    auto* button = new QPushButton(&table);
    table.BindButton(button, 1234);
    button->click();
    EXPECT_EQ(received, 1234u);
}

} // namespace
