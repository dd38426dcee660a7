#include "controls/ui/digits_only.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// What the pattern [0-9]* accepts, without a regular-expression engine: matching one ran the
// engine's compiler and kept its code and the compiled pattern in memory for the life of the
// program, for a few edits.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override {
        (void)position;
        for (const QChar character : input) {
            if (character < u'0' || character > u'9')
                return Invalid;
        }
        return Acceptable;
    }
};

} // namespace

void setDigitsOnly(QLineEdit* edit) {
    edit->setValidator(new DigitsValidator(edit));
}
