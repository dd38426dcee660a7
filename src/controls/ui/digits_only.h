#pragma once

class QLineEdit;

// Typing and pasting into the edit take digits only, as a numeric Windows edit does; the
// program may still set any text.
void setDigitsOnly(QLineEdit* edit);
