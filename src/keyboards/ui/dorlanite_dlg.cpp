#include "keyboards/ui/dorlanite_dlg.h"

CDorlaniteDlg::CDorlaniteDlg(QWidget* hub)
    : PlaceholderPage(QStringLiteral("Split Keyboard"), makeDeviceId(HID_VID, PID_DORLANITE),
                      UPDKIND_DORLANITE,
                      QStringLiteral("/FW_SW_Download/SplitKeyboard/SplitKeyboardUpdateInfo.txt"), hub) {
    // Cancel ends the program, as OK does.
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
}
