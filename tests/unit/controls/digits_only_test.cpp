#include "controls/ui/digits_only.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Each character as a key press carrying it, as an input method delivers digits of any script.
void type(QLineEdit& edit, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&edit, &press);
    }
}

// What the user can put into a digits-only edit by typing and by pasting: the ASCII digits
// and nothing else, as the Windows numeric edit takes them.
TEST(DigitsOnly, TypingAndPastingKeepOnlyTheAsciiDigits) {
    struct Case {
        const char* name;
        QString entered;
        QString kept;
    };
    const Case cases[] = {
        {"digits", QStringLiteral("0123456789"), QStringLiteral("0123456789")},
        {"letters between", QStringLiteral("1a2b3"), QStringLiteral("123")},
        {"signs and spaces", QStringLiteral("-4 +5.6"), QStringLiteral("456")},
        {"digits of other scripts", QStringLiteral("7\u0663\uFF18\u09EA9"), QStringLiteral("79")},
        {"nothing but letters", QStringLiteral("ms"), QString()},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QLineEdit typed;
        setDigitsOnly(&typed);
        type(typed, item.entered);
        EXPECT_EQ(typed.text(), item.kept);

        // A paste is taken whole or not at all: only an all-digit text goes in.
        QLineEdit pasted;
        setDigitsOnly(&pasted);
        QApplication::clipboard()->setText(item.entered);
        pasted.paste();
        EXPECT_EQ(pasted.text(), item.entered == item.kept ? item.kept : QString());
    }
}

// The program itself may still put any text into the edit.
TEST(DigitsOnly, TheProgramMaySetAnyText) {
    QLineEdit edit;
    setDigitsOnly(&edit);
    edit.setText(QStringLiteral("OFF"));
    EXPECT_EQ(edit.text(), QStringLiteral("OFF"));
}

} // namespace
