#pragma once

#include <QPointer>
#include <QWidget>

// The hub's number for a model page, and the process-wide slots through which the hub
// and the pages find each other. A slot holds its page from its construction until the
// program ends; it reads as empty once the page is destroyed.
enum PageIndex : int {
    PAGE_INDEX_NONE = 0,
    PAGE_INDEX_DORLANITE = 1, // the split keyboard page
    PAGE_INDEX_NUMPAD = 2,
    PAGE_INDEX_QUILLET = 3,     // the BLE NumPad page
    PAGE_INDEX_AMBREL_FULL = 4, // the Marrowin page
    PAGE_INDEX_ZEPHYK = 5,
    PAGE_INDEX_JOSTREL = 6,
    PAGE_INDEX_HARVEX = 7,
    PAGE_INDEX_HARVEXPRO = 8,
    PAGE_INDEX_HARVEX3389 = 9,
};
inline constexpr int PAGE_INDEX_FIRST = PAGE_INDEX_DORLANITE;
inline constexpr int PAGE_INDEX_LAST = PAGE_INDEX_HARVEX3389;

constexpr bool isPageIndex(int index) {
    return index >= PAGE_INDEX_FIRST && index <= PAGE_INDEX_LAST;
}

// The nine page slots, one per PageIndex. User-interface thread only.
extern QPointer<QWidget> g_pDorlaniteDlg;
extern QPointer<QWidget> g_pNumPad;
extern QPointer<QWidget> g_pQuillet;
extern QPointer<QWidget> g_pAmbrelFull;
extern QPointer<QWidget> g_pZephykDlg;
extern QPointer<QWidget> g_pJostrelDlg;
extern QPointer<QWidget> g_pHarvexDlg;
extern QPointer<QWidget> g_pHarvexProDlg;
extern QPointer<QWidget> g_pHarvex3389Dlg;

// The slot of a PageIndex; empty for an index outside 1 to 9.
QWidget* pageSlot(int index);
void setPageSlot(int index, QWidget* page);

// The page in its slot as its own class, or null.
template <typename Page>
Page* pageSlotAs(int index) {
    return qobject_cast<Page*>(pageSlot(index));
}

// The hub's floating key-combination window; set while the hub's window exists.
extern QPointer<QWidget> g_pButtonKeyboard;
inline QWidget* buttonKeyboardWindow() {
    return g_pButtonKeyboard.data();
}
