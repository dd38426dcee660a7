#include "app/page_factory.h"

#include "keyboards/ui/ambrel_full.h"
#include "keyboards/ui/dorlanite_dlg.h"
#include "keyboards/ui/zephyk_dlg.h"
#include "keypads/ui/num_pad.h"
#include "keypads/ui/quillet.h"
#include "mouse/ui/harvex3389_dlg.h"
#include "mouse/ui/harvex_dlg.h"
#include "mouse/ui/harvex_pro_dlg.h"
#include "mouse/ui/jostrel_dlg.h"
#include "platform/clock.h"
#include "platform/ui/page_slots.h"

namespace {

constexpr int kSplitKeyboardSettleMs = 100;

} // namespace

platform::CommandDialog* NewPage(int pageIndex, QWidget* hub) {
    switch (pageIndex) {
    case PAGE_INDEX_DORLANITE:
        return new CDorlaniteDlg(hub);
    case PAGE_INDEX_NUMPAD:
        return new CNumPad(hub);
    case PAGE_INDEX_QUILLET:
        return new CQuillet(hub);
    case PAGE_INDEX_AMBREL_FULL:
        return new CAmbrelFull(hub);
    case PAGE_INDEX_ZEPHYK:
        return new CZephykDlg(hub);
    case PAGE_INDEX_JOSTREL:
        return new CJostrelDlg(hub);
    case PAGE_INDEX_HARVEX:
        return new CHarvexDlg(hub);
    case PAGE_INDEX_HARVEXPRO:
        return new CHarvexProDlg(hub);
    case PAGE_INDEX_HARVEX3389:
        return new CHarvex3389Dlg(hub);
    default:
        return nullptr;
    }
}

UINT PageTemplate(int pageIndex) {
    switch (pageIndex) {
    case PAGE_INDEX_DORLANITE:
        return CDorlaniteDlg::IDD;
    case PAGE_INDEX_NUMPAD:
        return CNumPad::IDD;
    case PAGE_INDEX_QUILLET:
        // The wireless keypad's window is made from the NumPad's template.
        return CNumPad::IDD;
    case PAGE_INDEX_AMBREL_FULL:
        return CAmbrelFull::IDD;
    case PAGE_INDEX_ZEPHYK:
        return CZephykDlg::IDD;
    case PAGE_INDEX_JOSTREL:
        return CJostrelDlg::IDD;
    case PAGE_INDEX_HARVEX:
        return CHarvexDlg::IDD;
    case PAGE_INDEX_HARVEXPRO:
        return CHarvexProDlg::IDD;
    case PAGE_INDEX_HARVEX3389:
        return CHarvex3389Dlg::IDD;
    default:
        return 0;
    }
}

void AfterFirstCreate(int pageIndex) {
    switch (pageIndex) {
    case PAGE_INDEX_DORLANITE:
        platform::Clock::sleepMs(kSplitKeyboardSettleMs);
        break;
    case PAGE_INDEX_JOSTREL:
        CJostrelDlg::ProbeDevice();
        break;
    case PAGE_INDEX_HARVEX:
        CHarvexDlg::ProbeDevice();
        break;
    case PAGE_INDEX_HARVEXPRO:
        CHarvexProDlg::ProbeDevice();
        break;
    case PAGE_INDEX_HARVEX3389:
        CHarvex3389Dlg::ProbeDevice();
        break;
    default:
        break;
    }
}
