#include "keypads/ui/quillet.h"

CQuillet::CQuillet(QWidget* hub) : KeypadPage(KeypadKind::BleNumPad, hub) {}
