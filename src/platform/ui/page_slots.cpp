/*
 * Maps each PageIndex from 1 to 9 to its process-wide QPointer slot, so pages are read and written
 * by number; an index outside that range reads as null and writes nothing.
 */
#include "platform/ui/page_slots.h"

#include <array>

QPointer<QWidget> g_pDorlaniteDlg;
QPointer<QWidget> g_pNumPad;
QPointer<QWidget> g_pQuillet;
QPointer<QWidget> g_pAmbrelFull;
QPointer<QWidget> g_pZephykDlg;
QPointer<QWidget> g_pJostrelDlg;
QPointer<QWidget> g_pHarvexDlg;
QPointer<QWidget> g_pHarvexProDlg;
QPointer<QWidget> g_pHarvex3389Dlg;
QPointer<QWidget> g_pButtonKeyboard;

namespace {

// By PageIndex, 1 to 9.
QPointer<QWidget>* slotOf(int index) {
    // Ordered as PageIndex, so entry 0 is index 1; g_pButtonKeyboard has no index and is left out.
    static const std::array<QPointer<QWidget>*, PAGE_INDEX_LAST> pageSlots{
        &g_pDorlaniteDlg, &g_pNumPad,    &g_pQuillet,      &g_pAmbrelFull,    &g_pZephykDlg,
        &g_pJostrelDlg,   &g_pHarvexDlg, &g_pHarvexProDlg, &g_pHarvex3389Dlg,
    };
    // Index 3 reads entry 2, g_pQuillet.
    return isPageIndex(index) ? pageSlots[static_cast<std::size_t>(index - 1)] : nullptr;
}

} // namespace

QWidget* pageSlot(int index) {
    QPointer<QWidget>* slot = slotOf(index);
    return slot != nullptr ? slot->data() : nullptr;
}

void setPageSlot(int index, QWidget* page) {
    if (QPointer<QWidget>* slot = slotOf(index))
        *slot = page;
}
