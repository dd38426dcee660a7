#include "app/hub_services.h"

#include "app/download_updater.h"
#include "app/hub_log.h"
#include "app/split_keyboard_ware.h"
#include "app/tray_menu.h"
#include "app/window_input_off.h"
#include "controls/ui/menu_xp.h"
#include "platform/autostart.h"
#include "platform/command_ids.h"
#include "platform/commands.h"
#include "platform/prompts.h"

#include <limits>
#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>

CHubServices::CHubServices(CSplitKeyboardWare& hub)
    : m_hub(hub), m_check(m_update), m_router(&rawinput::TargetsOfExistingWindows), m_filter(m_router) {
    runUpdater = [](CDownloadUpdater& dialog) { return dialog.DoModal(); };
    m_hub.TrayIcon().onMenu = [this] { OnTrayMenu(); };
    m_hub.SetProgramUpdateCheck([this] { OnCheckProgramUpdate(); });
    platform::CommandMap& commands = m_hub.Commands();
    commands.on(ID_TRAY_AUTORUN, [this](UINT) { OnAutorun(); });
    commands.on(ID_TRAY_SWUPDATE, [this](UINT) { OnProgramUpdate(); });
    m_filter.SkipWindows(&rawinput::IsPromptWindow);
    m_filter.Install();
}

CHubServices::~CHubServices() {
    m_hub.TrayIcon().onMenu = nullptr;
    m_hub.SetProgramUpdateCheck(nullptr);
}

CMenuXP* CHubServices::BuildTrayMenu() {
    const bool autorun = platform::autostartEntryStartsProgram(QCoreApplication::applicationFilePath());
    const TrayMenuModel model =
        BuildTrayMenuModel(m_update, autorun, FindHidDevice, [this] { return m_batteryLevel; });
    m_hub.SetDeviceCount(model.deviceCount);
    m_bAutorun = model.autorun;

    auto* menu = new CMenuXP;
    CMenuXP* filePopup = CreateTrayFileMenu(model);
    menu->AppendPopup(new CMenuXPText(0, QStringLiteral("&FILE")), filePopup);
    m_lastFilePopup = filePopup;
    // The menu shows the last level it knows; a fresh read updates the item when it comes.
    if (QAction* marrowin = filePopup->FindAction(ID_TRAY_MARROWIN)) {
        KeepRoomForAnyLevel(*filePopup, *marrowin);
        StartBatteryRead();
    }
    return menu;
}

void CHubServices::KeepRoomForAnyLevel(CMenuXP& popup, QAction& marrowin) {
    // The level comes after the menu has been placed by its width: the menu is as wide as the
    // widest level needs from the start, so that the level never pushes it off the screen.
    const QString shown = marrowin.text();
    marrowin.setText(MarrowinItemText(std::numeric_limits<BYTE>::max()));
    popup.setMinimumWidth(popup.sizeHint().width());
    marrowin.setText(shown);
}

void CHubServices::StartBatteryRead() {
    // A read that runs already answers this menu too.
    m_batteryWorker.start(m_batteryGuard, [this](platform::Worker& worker) {
        const BYTE level = QueryMarrowinBattery();
        worker.finish([this, level] { ShowBatteryLevel(level); });
    });
}

void CHubServices::ShowBatteryLevel(BYTE level) {
    m_batteryLevel = level;
    if (!m_lastFilePopup)
        return;
    if (QAction* item = m_lastFilePopup->FindAction(ID_TRAY_MARROWIN))
        item->setText(MarrowinItemText(level));
}

CMenuXP* CHubServices::FilePopup(const CMenuXP& menu) {
    for (QAction* action : menu.actions()) {
        if (auto* popup = qobject_cast<CMenuXP*>(action->menu()))
            return popup;
    }
    return nullptr;
}

void CHubServices::OnTrayMenu() {
    const QPoint at = QCursor::pos();
    const std::unique_ptr<CMenuXP> menu(BuildTrayMenu());
    CMenuXP* popup = FilePopup(*menu);
    if (popup == nullptr)
        return;
    if (QAction* chosen = popup->exec(at))
        platform::PostCommand(&m_hub, chosen->data().toUInt());
}

void CHubServices::OnAutorun() {
    // Toggles what the last menu showed.
    if (m_bAutorun) {
        m_bAutorun = false;
        if (!platform::removeAutostartEntry())
            platform::prompts().message(
                QStringLiteral("Autorun could not be switched off: %1 cannot be removed.")
                    .arg(platform::autostartEntryPath()),
                platform::PromptButtons::Ok, platform::PromptIcon::Warning);
        return;
    }
    m_bAutorun = true;
    QString error;
    if (!platform::writeAutostartEntry(QCoreApplication::applicationFilePath(), &error))
        platform::prompts().message(QStringLiteral("Autorun could not be switched on: %1").arg(error),
                                    platform::PromptButtons::Ok, platform::PromptIcon::Warning);
}

void CHubServices::OnCheckProgramUpdate() {
    // A check that runs already goes on; nothing is queued.
    if (!m_check.Start())
        qCInfo(lcHub) << "program update check already runs";
}

void CHubServices::OnProgramUpdate() {
    CDownloadUpdater dialog;
    int result = 0;
    {
        // Modal to the hub alone: the device pages stay usable while it downloads.
        const WindowInputOff hubOff(m_hub);
        result = runUpdater(dialog);
    }
    if (result != static_cast<int>(IDOK))
        return;
    // The updater is a Windows program: it is kept, never started.
    platform::prompts().message(
        QStringLiteral("The updater of version %1 has been downloaded to\n%2\n\nIt is a Windows program and "
                       "is not run here. Copy it elsewhere to keep it: the program removes it at its next "
                       "start.")
            .arg(FormatSwVersion(m_update.m_nNewSwVersion), dialog.LocalPath()),
        platform::PromptButtons::Ok, platform::PromptIcon::Information);
}
