#include "mouse/ui/harvex_dlg.h"

#include "platform/ui/page_slots.h"

CHarvexDlg::CHarvexDlg(QWidget* hub)
    : MousePlaceholderDlg(QStringLiteral("Harvex"), MouseFamilyIndex::Harvex, PID_HARVEX, UPDKIND_HARVEX,
                          QStringLiteral("/FW_SW_Download/Tolvarn/Harvex/HarvexUpdateInfo.txt"), hub) {}

UINT CHarvexDlg::ProbeDevice(void*) {
    return RunProbe(PAGE_INDEX_HARVEX);
}
