#include "keyboards/ui/dorlanite_dlg.h"

CDorlaniteDlg::CDorlaniteDlg(QWidget* hub) : PlaceholderPage(QStringLiteral("Split Keyboard"), hub) {
    // Cancel ends the program, as OK does.
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
}
