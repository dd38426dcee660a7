#include "mouse/ui/harvex_dlg.h"

#include "platform/ui/page_slots.h"

// Builds the model window from the Harvex parameters and probes through its page slot.
CHarvexDlg::CHarvexDlg(QWidget* hub) : MouseModelDlg(mouseModelParams(MouseModel::Harvex), hub) {}

UINT CHarvexDlg::ProbeDevice(void*) {
    RunProbe(PAGE_INDEX_HARVEX);
    return 0;
}
