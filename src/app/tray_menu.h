#pragma once

#include "app/program_update.h"
#include "device/hid_transport.h"

#include <functional>
#include <vector>

#include <QString>

class CMenuXP;
class QWidget;

// The tray menu as data: built afresh at every right click from the devices present at
// that moment, then turned into a CMenuXP.

inline constexpr UINT kTrayIconUid = 4567;
inline constexpr UINT WM_TRAY_NOTIFY = 2459;

// Icons of the menu items.
inline constexpr UINT IDI_TRAY_PROGRAM = 128;
inline constexpr UINT IDI_TRAY_EXIT = 157;
inline constexpr UINT IDI_TRAY_KEYBOARD = 158;
inline constexpr UINT IDI_TRAY_MOUSE = 606;

struct TrayMenuItem {
    UINT id = 0;
    QString text;
    UINT iconId = 0; // 0: none
    bool checked = false;
};

struct TrayMenuModel {
    // The items of the "&FILE" popup, in order.
    std::vector<TrayMenuItem> items;
    // Present devices among the seven counted ones; the next ID_TRAY_SHOW uses it.
    int deviceCount = 0;
    BYTE batteryLevel = 0; // 0: none read
    bool autorun = false;
};

using DeviceProbe = std::function<bool(DeviceId)>;
using BatteryQuery = std::function<BYTE()>;

// The battery percentage of the Marrowin keyboard (command 0x08); 0 when any step fails.
BYTE QueryMarrowinBattery();
// The Marrowin's item: its name with the battery level, or alone when none was read (0).
QString MarrowinItemText(BYTE batteryLevel);

// autorun: whether the autostart entry is there. The device probes and the battery query
// run synchronously, as the menu is about to be shown; the battery query only when the
// Marrowin is listed.
TrayMenuModel BuildTrayMenuModel(const ProgramUpdateState& update, bool autorun,
                                 const DeviceProbe& probe = FindHidDevice,
                                 const BatteryQuery& battery = QueryMarrowinBattery);

// The "&FILE" popup of the model as a CMenuXP (parent: the caller's choice).
CMenuXP* CreateTrayFileMenu(const TrayMenuModel& model, QWidget* parent = nullptr);
