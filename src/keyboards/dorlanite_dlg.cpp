/*
 * Page captioned Split Keyboard, built on the placeholder page.
 */
#include "keyboards/dorlanite_dlg.h"

CDorlaniteDlg::CDorlaniteDlg(QWidget* hub) : PlaceholderPage(QStringLiteral("Split Keyboard"), hub) {}
