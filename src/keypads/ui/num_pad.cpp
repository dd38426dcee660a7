#include "keypads/ui/num_pad.h"

CNumPad::CNumPad(QWidget* hub) : KeypadPage(KeypadKind::NumPad, hub) {}
