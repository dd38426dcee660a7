#include "keyboards/ui/ambrel_full.h"

CAmbrelFull::CAmbrelFull(QWidget* hub)
    : PlaceholderPage(QStringLiteral("Marrowin"), makeDeviceId(HID_VID, PID_MARROWIN), UPDKIND_MARROWIN,
                      QStringLiteral("/FW_SW_Download/Tolvarn/Marrowin/MarrowinUpdateInfo.txt"), hub) {
    // Cancel ends the program, as OK does.
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
}
