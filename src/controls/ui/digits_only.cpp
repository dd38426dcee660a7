#include "controls/ui/digits_only.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

void setDigitsOnly(QLineEdit* edit) {
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
}
