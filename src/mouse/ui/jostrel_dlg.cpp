#include "mouse/ui/jostrel_dlg.h"

#include "platform/ui/page_slots.h"

CJostrelDlg::CJostrelDlg(QWidget* hub) : MousePlaceholderDlg(QStringLiteral("Jostrel"), PID_JOSTREL, hub) {}

UINT CJostrelDlg::ProbeDevice(void*) {
    return RunProbe(PAGE_INDEX_JOSTREL);
}
