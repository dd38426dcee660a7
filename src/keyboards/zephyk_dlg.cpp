/*
 * Builds the Zephyk page as a placeholder page titled "Zephyk".
 */
#include "keyboards/zephyk_dlg.h"

CZephykDlg::CZephykDlg(QWidget* hub) : PlaceholderPage(QStringLiteral("Zephyk"), hub) {}
