#include "mouse/ui/harvex3389_dlg.h"

#include "platform/ui/page_slots.h"

CHarvex3389Dlg::CHarvex3389Dlg(QWidget* hub)
    : MousePlaceholderDlg(QStringLiteral("Harvex3389"), PID_HARVEX3389, hub) {}

UINT CHarvex3389Dlg::ProbeDevice(void*) {
    return RunProbe(PAGE_INDEX_HARVEX3389);
}
