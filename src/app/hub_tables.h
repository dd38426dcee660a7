#pragma once

#include "device/hid_protocol.h"
#include "platform/command_ids.h"
#include "platform/ui/page_slots.h"

#include <array>

// The hub's fixed tables: which tile opens which page, in which order devices are probed
// and pages hidden or destroyed, and where each tile sits.

struct HubPage {
    int pageIndex;
    UINT tileId;
    WORD productId; // 0: not probed
};

// By PageIndex, 1 to 9.
inline constexpr std::array<HubPage, 9> kHubPages{{
    {PAGE_INDEX_DORLANITE, IDC_HUB_SPLITKEYBOARD, 0},
    {PAGE_INDEX_NUMPAD, IDC_HUB_NUMPAD, PID_NUMPAD},
    {PAGE_INDEX_QUILLET, IDC_HUB_BLE_NUMPAD, PID_BLE_NUMPAD},
    {PAGE_INDEX_AMBREL_FULL, IDC_HUB_MARROWIN, PID_MARROWIN},
    {PAGE_INDEX_ZEPHYK, IDC_HUB_ZEPHYK, PID_ZEPHYK},
    {PAGE_INDEX_JOSTREL, IDC_HUB_JOSTREL, PID_JOSTREL},
    {PAGE_INDEX_HARVEX, IDC_HUB_HARVEX, PID_HARVEX},
    {PAGE_INDEX_HARVEXPRO, IDC_HUB_HARVEXPRO, PID_HARVEXPRO},
    {PAGE_INDEX_HARVEX3389, IDC_HUB_HARVEX3389, PID_HARVEX3389},
}};

// The devices the hub probes, in this order; the split keyboard is not among them.
inline constexpr std::array<int, 8> kProbeOrder{
    PAGE_INDEX_NUMPAD,  PAGE_INDEX_QUILLET, PAGE_INDEX_AMBREL_FULL, PAGE_INDEX_ZEPHYK,
    PAGE_INDEX_JOSTREL, PAGE_INDEX_HARVEX,  PAGE_INDEX_HARVEXPRO,   PAGE_INDEX_HARVEX3389,
};

// Pages hidden by the hub's "to tray" command, in this order.
inline constexpr std::array<int, 9> kHideOrder{
    PAGE_INDEX_ZEPHYK,    PAGE_INDEX_NUMPAD,      PAGE_INDEX_QUILLET,
    PAGE_INDEX_DORLANITE, PAGE_INDEX_AMBREL_FULL, PAGE_INDEX_JOSTREL,
    PAGE_INDEX_HARVEX,    PAGE_INDEX_HARVEXPRO,   PAGE_INDEX_HARVEX3389,
};

// Pages destroyed at exit, in this order.
inline constexpr std::array<int, 9> kDestroyOrder{
    PAGE_INDEX_ZEPHYK,  PAGE_INDEX_DORLANITE,   PAGE_INDEX_NUMPAD,
    PAGE_INDEX_QUILLET, PAGE_INDEX_AMBREL_FULL, PAGE_INDEX_JOSTREL,
    PAGE_INDEX_HARVEX,  PAGE_INDEX_HARVEXPRO,   PAGE_INDEX_HARVEX3389,
};

// Tray menu commands and the tiles they post.
struct TrayTile {
    UINT trayId;
    UINT tileId;
};
inline constexpr std::array<TrayTile, 8> kTrayTiles{{
    {ID_TRAY_NUMPAD, IDC_HUB_NUMPAD},
    {ID_TRAY_SPLITKEYBOARD, IDC_HUB_SPLITKEYBOARD},
    {ID_TRAY_MARROWIN, IDC_HUB_MARROWIN},
    {ID_TRAY_JOSTREL, IDC_HUB_JOSTREL},
    {ID_TRAY_HARVEX, IDC_HUB_HARVEX},
    {ID_TRAY_HARVEXPRO, IDC_HUB_HARVEXPRO},
    {ID_TRAY_HARVEX3389, IDC_HUB_HARVEX3389},
    {ID_TRAY_ZEPHYK, IDC_HUB_ZEPHYK},
}};

// The tiles' faces and places on the hub's background.
inline constexpr int kTileWidth = 185;
inline constexpr int kTileHeight = 291;
struct TileLayout {
    UINT tileId;
    UINT pngId;
    int x;
    int y;
    bool shown;
};
inline constexpr std::array<TileLayout, 9> kTileLayout{{
    {IDC_HUB_SPLITKEYBOARD, 301, 6, 76, false},
    {IDC_HUB_NUMPAD, 302, 6, 76, true},
    {IDC_HUB_BLE_NUMPAD, 364, 208, 76, true},
    {IDC_HUB_MARROWIN, 303, 410, 76, true},
    {IDC_HUB_ZEPHYK, 367, 612, 76, true},
    {IDC_HUB_JOSTREL, 304, 6, 379, true},
    {IDC_HUB_HARVEX, 330, 208, 379, true},
    {IDC_HUB_HARVEXPRO, 354, 410, 379, true},
    {IDC_HUB_HARVEX3389, 368, 612, 379, true},
}};

inline constexpr UINT kHubBackgroundPng = 305;
inline constexpr UINT kTrayIconId = 128;

// The page of a tile, or PAGE_INDEX_NONE.
constexpr int pageIndexOfTile(UINT tileId) {
    for (const HubPage& page : kHubPages) {
        if (page.tileId == tileId)
            return page.pageIndex;
    }
    return PAGE_INDEX_NONE;
}

// The tile of a page, or 0 for anything but 1 to 9.
constexpr UINT tileOfPage(int pageIndex) {
    return isPageIndex(pageIndex) ? kHubPages[static_cast<std::size_t>(pageIndex - 1)].tileId : 0;
}

constexpr WORD productOfPage(int pageIndex) {
    return isPageIndex(pageIndex) ? kHubPages[static_cast<std::size_t>(pageIndex - 1)].productId : 0;
}

static_assert(pageIndexOfTile(IDC_HUB_ZEPHYK) == PAGE_INDEX_ZEPHYK);
static_assert(tileOfPage(PAGE_INDEX_JOSTREL) == IDC_HUB_JOSTREL);
static_assert(tileOfPage(0) == 0 && tileOfPage(10) == 0);
