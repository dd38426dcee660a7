#include "keypads/ui/num_pad.h"

CNumPad::CNumPad(QWidget* hub) : PlaceholderPage(QStringLiteral("NumPad"), hub) {}
