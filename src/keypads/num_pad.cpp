/*
 * CNumPad is a placeholder page titled "NumPad", parented to hub.
 */
#include "keypads/num_pad.h"

CNumPad::CNumPad(QWidget* hub) : PlaceholderPage(QStringLiteral("NumPad"), hub) {}
