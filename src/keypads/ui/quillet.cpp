#include "keypads/ui/quillet.h"

CQuillet::CQuillet(QWidget* hub)
    : PlaceholderPage(QStringLiteral("BLE NumPad"), makeDeviceId(HID_VID, PID_BLE_NUMPAD), UPDKIND_BLE_NUMPAD,
                      QStringLiteral("/FW_SW_Download/Tolvarn/Quillet/QuilletUpdateInfo.txt"), hub) {}
