#include "keypads/ui/num_pad.h"

CNumPad::CNumPad(QWidget* hub)
    : PlaceholderPage(QStringLiteral("NumPad"), makeDeviceId(HID_VID, PID_NUMPAD), UPDKIND_NUMPAD,
                      QStringLiteral("/FW_SW_Download/TolvarnNumpad/TolvarnNumpadUpdateInfo.txt"), hub) {}
