#include "mouse/ui/harvex_pro_dlg.h"

#include "platform/ui/page_slots.h"

CHarvexProDlg::CHarvexProDlg(QWidget* hub)
    : MousePlaceholderDlg(QStringLiteral("HarvexPro"), PID_HARVEXPRO, hub) {}

UINT CHarvexProDlg::ProbeDevice(void*) {
    return RunProbe(PAGE_INDEX_HARVEXPRO);
}
