#include "keyboards/ui/zephyk_dlg.h"

CZephykDlg::CZephykDlg(QWidget* hub) : PlaceholderPage(QStringLiteral("Zephyk"), hub) {
    // Cancel ends the program, as OK does.
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
}
