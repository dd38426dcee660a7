#pragma once

#include "platform/win_types.h"

// Command ids that windows post to each other. Their numbers are fixed: they are
// the protocol between the hub and the pages.

inline constexpr UINT IDOK = 1;
inline constexpr UINT IDCANCEL = 2;

// Posted by the pages to the hub.
inline constexpr UINT IDC_HUB_TO_TRAY = 3;

// The hub's tiles; posting one opens its page.
inline constexpr UINT IDC_HUB_SPLITKEYBOARD = 4;
inline constexpr UINT IDC_HUB_NUMPAD = 5;
inline constexpr UINT IDC_HUB_BLE_NUMPAD = 6;
inline constexpr UINT IDC_HUB_MARROWIN = 7;
inline constexpr UINT IDC_HUB_HARVEX = 8;
inline constexpr UINT IDC_HUB_JOSTREL = 9;
inline constexpr UINT IDC_HUB_HARVEXPRO = 10;
inline constexpr UINT IDC_HUB_ZEPHYK = 11;
inline constexpr UINT IDC_HUB_HARVEX3389 = 12;

// The tray menu's commands, which reach the hub as well.
inline constexpr UINT ID_TRAY_SHOW = 32771;
inline constexpr UINT ID_TRAY_EXIT = 32772;
inline constexpr UINT ID_TRAY_AUTORUN = 32774;
inline constexpr UINT ID_TRAY_NUMPAD = 32775;
inline constexpr UINT ID_TRAY_SPLITKEYBOARD = 32776;
inline constexpr UINT ID_TRAY_SWINFO = 32777;
inline constexpr UINT ID_TRAY_SWUPDATE = 32778;
inline constexpr UINT ID_TRAY_JOSTREL = 32787;
inline constexpr UINT ID_TRAY_HARVEX = 32788;
inline constexpr UINT ID_TRAY_MARROWIN = 32789;
inline constexpr UINT ID_TRAY_HARVEXPRO = 32791;
inline constexpr UINT ID_TRAY_ZEPHYK = 32792;
inline constexpr UINT ID_TRAY_HARVEX3389 = 32794;
