#include "mouse/ui/harvex3389_dlg.h"

#include "platform/ui/page_slots.h"

// Builds the model window from the Harvex3389 parameters and probes through its page slot.
CHarvex3389Dlg::CHarvex3389Dlg(QWidget* hub) : MouseModelDlg(mouseModelParams(MouseModel::Harvex3389), hub) {}

UINT CHarvex3389Dlg::ProbeDevice(void*) {
    RunProbe(PAGE_INDEX_HARVEX3389);
    return 0;
}
