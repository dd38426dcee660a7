/*
 * Tests KeyboardKeyArrays and QuilletKeyArrays, which keep per-key button state and captions apart
 * from any window, so a dialog built twice shows the same keys. Current() returns the instance
 * while it lives and null before and after. Bind attaches the state to a dialog's buttons by
 * control id and fails without binding anything if a key is missing. After Release or the dialog's
 * deletion, checks and captions carry over to the next Bind. Changes made from a worker thread
 * take effect only once the user-interface thread processes events.
 */
#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "keytables/key_label_choice.h"
#include "keytables/ui/key_window_arrays.h"

#include <memory>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A key-picker window: one push-like check box per key, with the ids of its table.
std::unique_ptr<QDialog> makePicker(const KeyLabelTable<108>& table, std::size_t skip = 999) {
    // Buttons are children of the dialog and go with it. The default skip of 999 lies beyond every
    // row, so no key is left out.
    auto dialog = std::make_unique<QDialog>();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i == skip)
            continue;
        auto* button = new CGdipButton(dialog.get());
        button->SetDlgCtrlID(table[i].controlId);
        // Lays the buttons out 20 to a row in 30-pixel cells.
        button->setGeometry(static_cast<int>(i % 20) * 30, static_cast<int>(i / 20) * 30, 28, 28);
    }
    return dialog;
}

// What the picker's initialisation does: the captions of the layout's set on every key.
void initialisePicker(KeyboardKeyArrays& arrays, LANGID layoutLanguage) {
    // Captions come from the keyboard layout's language, so 0x041D gives Nordic captions such as Å
    // at key 48.
    FillKeyLabels(arrays.labels, KeyPickerLabels(layoutLanguage));
    const QFont font = makeFont(12, 700, QStringLiteral("Arial"));
    for (std::size_t i = 0; i < arrays.labels.size(); ++i) {
        // Each key is turned into a check box through Change before its lower caption is set in
        // white, 12-point bold Arial.
        arrays.buttons.Change(i, [](KeyButtonState& state) { state.checkBox = true; });
        arrays.buttons.SetLowerText(i, arrays.labels[i], font, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                                    RGB(255, 255, 255));
    }
}

TEST(KeyButtonArrays, ExistOnlyWhileOwned) {
    EXPECT_EQ(KeyboardKeyArrays::Current(), nullptr);
    {
        KeyboardKeyArrays arrays(KeyLabelsUs108);
        EXPECT_EQ(KeyboardKeyArrays::Current(), &arrays);
        EXPECT_EQ(arrays.buttons.size(), 108u);
        // The working captions are empty until a window fills them.
        for (const QString& label : arrays.labels)
            EXPECT_TRUE(label.isEmpty());
    }
    EXPECT_EQ(KeyboardKeyArrays::Current(), nullptr);
}

// Key 48 is clicked, key 105 is checked and button 0 is given its own caption, then the window is
// released. A second dialog bound to the same arrays must show all three, along with the Nordic
// captions.
TEST(KeyButtonArrays, ADialogCreatedTwiceKeepsItsKeysCaptionsAndChecks) {
    KeyboardKeyArrays arrays(KeyLabelsUs108);
    {
        auto first = makePicker(KeyLabelsUs108);
        ASSERT_TRUE(arrays.buttons.Bind(first.get()));
        initialisePicker(arrays, 0x041D);
        first->show();
        // A click checks the key; the owner checks another one.
        arrays.buttons.Button(48)->click();
        arrays.buttons.SetCheck(105, true);
        // The window writes a caption on a button itself.
        arrays.buttons.Button(0)->SetLowerText(QStringLiteral("Esc!"), QFont(), 37, 0);
        first->hide();
        arrays.buttons.Release();
    }
    EXPECT_FALSE(arrays.buttons.IsBound());
    EXPECT_EQ(arrays.buttons.Button(48), nullptr);

    auto second = makePicker(KeyLabelsUs108);
    ASSERT_TRUE(arrays.buttons.Bind(second.get()));
    CGdipButton* aRing = arrays.buttons.Button(48);
    ASSERT_NE(aRing, nullptr);
    // 1066 is key 48's control id in the 108-key table.
    EXPECT_EQ(aRing->GetDlgCtrlID(), 1066u);
    EXPECT_EQ(aRing->Look().lowerText, QString::fromUtf8("\u00C5"));
    EXPECT_EQ(aRing->GetCheck(), 1);
    EXPECT_EQ(arrays.buttons.Button(105)->Look().lowerText, QStringLiteral("M-L"));
    EXPECT_EQ(arrays.buttons.Button(105)->GetCheck(), 1);
    EXPECT_EQ(arrays.buttons.Button(106)->GetCheck(), 0);
    EXPECT_EQ(arrays.buttons.Button(0)->Look().lowerText, QStringLiteral("Esc!"));
    EXPECT_EQ(arrays.buttons.Button(1)->Look().lowerColour, RGB(255, 255, 255));
    EXPECT_EQ(arrays.buttons.Button(1)->Look().lowerFont, makeFont(12, 700, QStringLiteral("Arial")));

    // Initialised again under a US layout, the captions change and the checks stay.
    initialisePicker(arrays, 0x0409);
    // Under US captions key 48 reads [ and key 105 has no caption, but the check states survive
    // the second initialisation.
    EXPECT_EQ(aRing->Look().lowerText, QStringLiteral("["));
    EXPECT_EQ(arrays.buttons.Button(105)->Look().lowerText, QString());
    EXPECT_EQ(aRing->GetCheck(), 1);
}

// The dialog is deleted without Release, yet the click on key 3 and its F3 caption must still
// reach the next Bind.
TEST(KeyButtonArrays, ADeletedDialogWithoutReleaseStillKeepsWhatWasShownAndClicked) {
    KeyboardKeyArrays arrays(KeyLabelsUs108);
    auto first = makePicker(KeyLabelsUs108);
    ASSERT_TRUE(arrays.buttons.Bind(first.get()));
    initialisePicker(arrays, 0x0409);
    first->show();
    arrays.buttons.Button(3)->click();
    first.reset();
    auto second = makePicker(KeyLabelsUs108);
    ASSERT_TRUE(arrays.buttons.Bind(second.get()));
    EXPECT_EQ(arrays.buttons.Button(3)->GetCheck(), 1);
    EXPECT_EQ(arrays.buttons.Button(3)->Look().lowerText, QStringLiteral("F3"));
}

// With key 40's button absent, Bind fails and binds no button, not even key 0's.
TEST(KeyButtonArrays, AMissingKeyFailsTheBindingAndBindsNothing) {
    KeyboardKeyArrays arrays(KeyLabelsUs108);
    auto dialog = makePicker(KeyLabelsUs108, 40);
    EXPECT_FALSE(arrays.buttons.Bind(dialog.get()));
    EXPECT_FALSE(arrays.buttons.IsBound());
    EXPECT_EQ(arrays.buttons.Button(0), nullptr);
}

// A worker never touches a button: its caption change is made on the user-interface thread.
TEST(KeyButtonArrays, ACaptionChangeFromAWorkerIsMadeOnTheUserInterfaceThread) {
    KeyboardKeyArrays arrays(KeyLabelsUs108);
    auto dialog = makePicker(KeyLabelsUs108);
    ASSERT_TRUE(arrays.buttons.Bind(dialog.get()));
    QThread* changedOn = nullptr;
    std::thread worker([&] {
        // Neither change may show until processEvents runs. The Change callback records the thread
        // it actually ran on.
        arrays.buttons.SetLowerText(7, QStringLiteral("F7*"), QFont(), 37, RGB(0, 142, 170));
        arrays.buttons.Change(7, [&](KeyButtonState&) { changedOn = QThread::currentThread(); });
    });
    worker.join();
    EXPECT_EQ(arrays.buttons.Button(7)->Look().lowerText, QString());
    QApplication::processEvents();
    EXPECT_EQ(arrays.buttons.Button(7)->Look().lowerText, QStringLiteral("F7*"));
    EXPECT_EQ(arrays.buttons.Button(7)->Look().lowerColour, RGB(0, 142, 170));
    EXPECT_EQ(changedOn, QApplication::instance()->thread());
}

// The keypad arrays hold 22 buttons with the keypad ids, but their labels are filled from the
// 108-key target table. This lets them name any key the picker offers, including row 105.
TEST(KeyButtonArrays, KeypadPagesNameTargetsWithTheKeyPickersCaptions) {
    QuilletKeyArrays arrays(KeyLabelsKeypad22);
    EXPECT_EQ(arrays.buttons.size(), 22u);
    EXPECT_EQ(arrays.buttons.ControlId(20), 1098u);
    FillKeyLabels(arrays.labels, KeypadTargetLabels(0x041D));
    EXPECT_EQ(arrays.labels.size(), 108u);
    EXPECT_EQ(arrays.labels[105], QStringLiteral("M-L"));
}

} // namespace
