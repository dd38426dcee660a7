#include "keyboards/ui/ambrel_full.h"

CAmbrelFull::CAmbrelFull(QWidget* hub) : PlaceholderPage(QStringLiteral("Marrowin"), hub) {
    // Cancel ends the program, as OK does.
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
}
