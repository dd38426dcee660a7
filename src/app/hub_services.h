#pragma once

#include "app/program_update.h"
#include "app/program_update_check.h"
#include "app/raw_input_router.h"
#include "platform/raw_input_filter.h"
#include "platform/win_types.h"
#include "platform/worker.h"

#include <functional>

#include <QObject>
#include <QPointer>

class CDownloadUpdater;
class CMenuXP;
class QAction;
class CSplitKeyboardWare;

// What the hub does besides its tiles and pages: the tray menu and autorun, the program's
// own update check and updater download, and raw input for the pages. Built after the
// hub and gone before it; it adds its commands to the hub's table.
class CHubServices : public QObject {
    Q_OBJECT
public:
    explicit CHubServices(CSplitKeyboardWare& hub);
    ~CHubServices() override;

    // The right click on the tray icon: builds the menu, shows it at the pointer and
    // posts the chosen command to the hub.
    void OnTrayMenu();
    // The top-level menu with its one "&FILE" popup (the caller deletes it). Probes the
    // devices, reads the autorun entry and hands the hub its new count. The Marrowin's item
    // shows the battery level last read; the keyboard is asked again on a worker, and its
    // answer is filled into the item of the last menu built, while it is there.
    CMenuXP* BuildTrayMenu();
    // The "&FILE" popup of a menu made by BuildTrayMenu.
    static CMenuXP* FilePopup(const CMenuXP& menu);

    void OnAutorun();
    void OnCheckProgramUpdate();
    void OnProgramUpdate();

    bool Autorun() const { return m_bAutorun; }
    ProgramUpdateState& UpdateState() { return m_update; }
    CProgramUpdateCheck& UpdateCheck() { return m_check; }

    // Runs the updater dialog; tests replace it.
    std::function<int(CDownloadUpdater&)> runUpdater;

private:
    static void KeepRoomForAnyLevel(CMenuXP& popup, QAction& marrowin);
    void StartBatteryRead();
    void ShowBatteryLevel(BYTE level);

    CSplitKeyboardWare& m_hub;
    ProgramUpdateState m_update;
    CProgramUpdateCheck m_check;
    CRawInputRouter m_router;
    RawInputFilter m_filter;
    bool m_bAutorun = false;
    BYTE m_batteryLevel = 0; // 0: none read
    QPointer<CMenuXP> m_lastFilePopup;
    platform::WorkerGuard m_batteryGuard;
    // Last: it is joined before anything its answer reaches goes.
    platform::Worker m_batteryWorker{this};
};
