/*
 * Maps each page index to how its page is built, its dialog template, its model name, and a hook
 * that runs after its window is first made. pageRow does a linear search of one table. The other
 * lookups return null, 0 or an empty string for an unknown index, or do nothing. The hook is a
 * pause for the split keyboard and ProbeDevice for each mouse dialog. The keypads and the other
 * keyboards have no hook.
 */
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

#include <array>

namespace {

// Length of the split keyboard page's pause after its first window, in milliseconds.
constexpr int kSplitKeyboardSettleMs = 100;

// Matches the PageRow::make signature, so each page class gets its own plain function pointer.
template <class Page>
platform::CommandDialog* make(QWidget* hub) {
    return new Page(hub);
}

template <class Dialog>
void probe() {
    Dialog::ProbeDevice();
}

void settleSplitKeyboard() {
    platform::Clock::sleepMs(kSplitKeyboardSettleMs);
}

// Rows are looked up by pageIndex, not by position, so their order here does not matter.
constexpr std::array<PageRow, 9> kPageRows{{
    {PAGE_INDEX_DORLANITE, make<CDorlaniteDlg>, CDorlaniteDlg::IDD, "Split Keyboard", settleSplitKeyboard},
    {PAGE_INDEX_NUMPAD, make<CNumPad>, CNumPad::IDD, "NumPad", nullptr},
    {PAGE_INDEX_QUILLET, make<CQuillet>, CQuillet::IDD, "BLE NumPad", nullptr},
    {PAGE_INDEX_AMBREL_FULL, make<CAmbrelFull>, CAmbrelFull::IDD, "Marrowin", nullptr},
    {PAGE_INDEX_ZEPHYK, make<CZephykDlg>, CZephykDlg::IDD, "Zephyk", nullptr},
    {PAGE_INDEX_JOSTREL, make<CJostrelDlg>, CJostrelDlg::IDD, "Jostrel", probe<CJostrelDlg>},
    {PAGE_INDEX_HARVEX, make<CHarvexDlg>, CHarvexDlg::IDD, "Harvex", probe<CHarvexDlg>},
    {PAGE_INDEX_HARVEXPRO, make<CHarvexProDlg>, CHarvexProDlg::IDD, "HarvexPro", probe<CHarvexProDlg>},
    {PAGE_INDEX_HARVEX3389, make<CHarvex3389Dlg>, CHarvex3389Dlg::IDD, "Harvex3389", probe<CHarvex3389Dlg>},
}};

} // namespace

const PageRow* pageRow(int pageIndex) {
    for (const PageRow& row : kPageRows) {
        if (row.pageIndex == pageIndex)
            return &row;
    }
    return nullptr;
}

platform::CommandDialog* NewPage(int pageIndex, QWidget* hub) {
    const PageRow* row = pageRow(pageIndex);
    return row != nullptr ? row->make(hub) : nullptr;
}

UINT PageTemplate(int pageIndex) {
    const PageRow* row = pageRow(pageIndex);
    return row != nullptr ? row->templateId : 0;
}

const char* PageModelName(int pageIndex) {
    const PageRow* row = pageRow(pageIndex);
    return row != nullptr ? row->modelName : "";
}

void AfterFirstCreate(int pageIndex) {
    const PageRow* row = pageRow(pageIndex);
    if (row != nullptr && row->afterFirstCreate != nullptr)
        row->afterFirstCreate();
}
