#pragma once

#include <QPointer>
#include <QWidget>

// The hub's number for a model page, and the process-wide slots through which the hub
// and the pages find each other. A slot holds its page from its construction until the
// program ends; it reads as empty once the page is destroyed.
enum PageIndex : int {
    PAGE_INDEX_NONE = 0,
    PAGE_INDEX_DORLANITE = 1,   // g_pDorlaniteDlg, the split keyboard page
    PAGE_INDEX_NUMPAD = 2,      // g_pNumPad
    PAGE_INDEX_QUILLET = 3,     // g_pQuillet, the BLE NumPad page
    PAGE_INDEX_AMBREL_FULL = 4, // g_pAmbrelFull, the Marrowin page
    PAGE_INDEX_ZEPHYK = 5,      // g_pZephykDlg
    PAGE_INDEX_JOSTREL = 6,     // g_pJostrelDlg
    PAGE_INDEX_HARVEX = 7,      // g_pHarvexDlg
    PAGE_INDEX_HARVEXPRO = 8,   // g_pHarvexProDlg
    PAGE_INDEX_HARVEX3389 = 9,  // g_pHarvex3389Dlg
};
inline constexpr int PAGE_INDEX_FIRST = PAGE_INDEX_DORLANITE;
inline constexpr int PAGE_INDEX_LAST = PAGE_INDEX_HARVEX3389;

constexpr bool isPageIndex(int index) {
    return index >= PAGE_INDEX_FIRST && index <= PAGE_INDEX_LAST;
}

// Empty for an index outside 1 to 9. User-interface thread only.
QWidget* pageSlot(int index);
void setPageSlot(int index, QWidget* page);

// The page in its slot as its own class, or null.
template <typename Page>
Page* pageSlotAs(int index) {
    return qobject_cast<Page*>(pageSlot(index));
}

// g_pButtonKeyboard: the hub's floating key-combination window.
QWidget* buttonKeyboardWindow();
void setButtonKeyboardWindow(QWidget* window);
