#include "keyboards/ui/zephyk_dlg.h"

CZephykDlg::CZephykDlg(QWidget* hub)
    : PlaceholderPage(QStringLiteral("Zephyk"), makeDeviceId(HID_VID, PID_ZEPHYK), UPDKIND_ZEPHYK,
                      QStringLiteral("/FW_SW_Download/Tolvarn/Zephyk/ZephykUpdateInfo.txt"), hub) {
    // Cancel ends the program, as OK does.
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
}
