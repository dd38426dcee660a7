#include "mouse/ui/harvex3389_dlg.h"

#include "platform/ui/page_slots.h"

CHarvex3389Dlg::CHarvex3389Dlg(QWidget* hub)
    : MousePlaceholderDlg(
          QStringLiteral("Harvex3389"), MouseFamilyIndex::Harvex3389, PID_HARVEX3389, UPDKIND_HARVEX3389,
          QStringLiteral("/FW_SW_Download/Tolvarn/Harvex_3389/Harvex3389UpdateInfo.txt"), hub) {}

UINT CHarvex3389Dlg::ProbeDevice(void*) {
    return RunProbe(PAGE_INDEX_HARVEX3389);
}
