#include "mouse/ui/jostrel_dlg.h"

#include "platform/ui/page_slots.h"

CJostrelDlg::CJostrelDlg(QWidget* hub)
    : MousePlaceholderDlg(QStringLiteral("Jostrel"), MouseFamilyIndex::Jostrel, PID_JOSTREL, UPDKIND_JOSTREL,
                          QStringLiteral("/FW_SW_Download/Tolvarn/Jostrel/JostrelUpdateInfo.txt"), hub) {}

UINT CJostrelDlg::ProbeDevice(void*) {
    return RunProbe(PAGE_INDEX_JOSTREL);
}
