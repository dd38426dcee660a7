#include "mouse/ui/harvex_pro_dlg.h"

#include "platform/ui/page_slots.h"

// Builds the model window from the HarvexPro parameters and probes through its page slot.
CHarvexProDlg::CHarvexProDlg(QWidget* hub) : MouseModelDlg(mouseModelParams(MouseModel::HarvexPro), hub) {}

UINT CHarvexProDlg::ProbeDevice(void*) {
    RunProbe(PAGE_INDEX_HARVEXPRO);
    return 0;
}
