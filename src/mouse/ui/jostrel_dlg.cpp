#include "mouse/ui/jostrel_dlg.h"

#include "platform/ui/page_slots.h"

CJostrelDlg::CJostrelDlg(QWidget* hub) : MouseModelDlg(mouseModelParams(MouseModel::Jostrel), hub) {}

UINT CJostrelDlg::ProbeDevice(void*) {
    RunProbe(PAGE_INDEX_JOSTREL);
    return 0;
}
