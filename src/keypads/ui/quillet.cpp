#include "keypads/ui/quillet.h"

CQuillet::CQuillet(QWidget* hub) : PlaceholderPage(QStringLiteral("BLE NumPad"), hub) {}
