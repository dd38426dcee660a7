#include "mouse/ui/harvex_pro_dlg.h"

#include "platform/ui/page_slots.h"

CHarvexProDlg::CHarvexProDlg(QWidget* hub)
    : MousePlaceholderDlg(QStringLiteral("HarvexPro"), MouseFamilyIndex::HarvexPro, PID_HARVEXPRO,
                          UPDKIND_HARVEXPRO,
                          QStringLiteral("/FW_SW_Download/Tolvarn/HarvexPro/HarvexProUpdateInfo.txt"), hub) {}

UINT CHarvexProDlg::ProbeDevice(void*) {
    return RunProbe(PAGE_INDEX_HARVEXPRO);
}
