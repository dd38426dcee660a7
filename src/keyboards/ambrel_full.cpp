/*
 * Page for the model named Marrowin, built on the placeholder page.
 */
#include "keyboards/ambrel_full.h"

CAmbrelFull::CAmbrelFull(QWidget* hub) : PlaceholderPage(QStringLiteral("Marrowin"), hub) {}
