/*
 * Gives Qt's accessibility layer an interface for CGdipButton objects, built only when the class
 * name matches CGdipButton exactly. The interface reads everything from QAbstractButton: its role
 * from checkable and auto-exclusive, its name from the accessible name or the caption without
 * mnemonics, its checked and pressed flags, and one press or toggle action while enabled. Actions
 * go back to the button through animateClick or toggle.
 */
#include "controls/ui/gdip_button_accessible.h"

#include "controls/ui/gdip_button.h"

#include <QAccessibleWidget>
#include <QKeySequence>
#include <QStringList>

namespace {

// A mnemonic's '&' is not read out; "&&" is one '&'.
QString withoutMnemonics(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "&Save && Exit" reads "Save & Exit"; a lone '&' at the very end is dropped.
        if (text[i] == u'&') {
            if (i + 1 >= text.size())
                break;
            ++i;
        }
        plain += text[i];
    }
    return plain;
}

class GdipButtonAccessible : public QAccessibleWidget {
public:
    explicit GdipButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override {
        const QAbstractButton* shown = button();
        if (!shown->isCheckable())
            return QAccessible::Button;
        // Checkable and auto-exclusive is a radio button; checkable alone is a check box.
        return shown->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QString text(QAccessible::Text kind) const override {
        QString text;
        // Only the name has a fallback; other kinds, and an empty name, go to QAccessibleWidget.
        if (kind == QAccessible::Name) {
            text = widget()->accessibleName();
            if (text.isEmpty())
                text = withoutMnemonics(button()->text());
        }
        return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QAbstractButton* shown = button();
        if (shown->isCheckable())
            state.checkable = true;
        if (shown->isChecked())
            state.checked = true;
        if (shown->isDown())
            state.pressed = true;
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        // A disabled button offers only the base actions.
        if (widget()->isEnabled())
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (!widget()->isEnabled())
            return;
        if (action == pressAction())
            button()->animateClick();
        else if (action == toggleAction())
            button()->toggle();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction())
            return {button()->shortcut().toString()};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    // The cast holds because the factory builds this interface only for CGdipButton objects.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

} // namespace

QAccessibleInterface* gdipButtonAccessible(const QString& className, QObject* object) {
    // Any other class gets null, leaving the object to other factories.
    if (className != QLatin1StringView(CGdipButton::staticMetaObject.className()))
        return nullptr;
    return new GdipButtonAccessible(static_cast<CGdipButton*>(object));
}
