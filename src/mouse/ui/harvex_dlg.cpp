#include "mouse/ui/harvex_dlg.h"

#include "platform/ui/page_slots.h"

CHarvexDlg::CHarvexDlg(QWidget* hub) : MousePlaceholderDlg(QStringLiteral("Harvex"), PID_HARVEX, hub) {}

UINT CHarvexDlg::ProbeDevice(void*) {
    return RunProbe(PAGE_INDEX_HARVEX);
}
