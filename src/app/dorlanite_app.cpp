#include "app/dorlanite_app.h"

#include "app/command_line.h"
#include "app/hub_log.h"
#include "app/hub_services.h"
#include "app/leftover_saves.h"
#include "app/program_end_requests.h"
#include "app/program_objects.h"
#include "app/split_keyboard_ware.h"
#include "platform/command_ids.h"
#include "platform/memory_release.h"
#include "platform/profile_settings.h"
#include "platform/prompts.h"
#include "platform/settings_file.h"
#include "platform/single_instance.h"

#include <cstdio>
#include <ctime>

#include <QApplication>

QString CDorlaniteApp::CommandLine() {
    return commandLineFromArguments(QCoreApplication::arguments());
}

int CDorlaniteApp::Run() {
    platform::limitAllocatorArenas();
    InitInstance();
    return ExitInstance();
}

bool CDorlaniteApp::InitInstance() {
    // The clock the file system stamps files with: what this run saves is not older.
    timespec start{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &start);
    // The program lives in the tray: hiding or closing its windows does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString commandLine = CommandLine();

    // Said on the terminal as well: a start from a desktop menu may show no window.
    const auto tell = [](const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        platform::prompts().message(text, platform::PromptButtons::Ok, platform::PromptIcon::Error);
    };
    // Outlives everything below: a signal until the settings are saved still ends the
    // program cleanly, and one while a start tells what is in its way ends that start with
    // its failure.
    ProgramEndRequests endRequests([] {
        if (ProgramObjects* objects = ProgramObjects::Current())
            objects->SaveSettings();
    });
    platform::SingleInstance instance;
    if (!instance.tryBecomeFirst()) {
        if (!instance.blocker().isEmpty()) {
            tell(instance.blocker());
            m_nExitCode = 1;
            return false;
        }
        qCInfo(lcHub) << "another copy runs";
        CSplitKeyboardWare::ProcessCommandLine(commandLine, [this, &instance, &tell] {
            if (!instance.sendShowRequest() && !instance.socketBlocker().isEmpty()) {
                tell(instance.socketBlocker());
                m_nExitCode = 1;
            }
        });
        return false;
    }
    // From here on the settings are read and saved: what they have to say waits for the first
    // window.
    ProgramObjects::HoldSettingsMessagesUntilFirstPaint();
    // What runs ended by force left; no other copy makes any while this one holds the lock.
    platform::removeLeftoverPrivateCopies();
    RemoveLeftoverSaves(start);

    // Written only when it changed: every save waits for the disk, and start-up need not.
    const QString section = QStringLiteral("TOLVARNCONTROLCENTER");
    const QString entry = QStringLiteral("ExecuteFile");
    const QString programPath = QCoreApplication::applicationFilePath();
    if (platform::GetProfileString(section, entry) != programPath)
        platform::WriteProfileString(section, entry, programPath);

    // Loads the settings; when it goes, after the hub, it saves them last.
    ProgramObjects programObjects;
    CSplitKeyboardWare hub(commandLine);
    CHubServices services(hub);
    QObject::connect(&instance, &platform::SingleInstance::showRequested, &hub,
                     [&hub] { platform::PostCall(&hub, [&hub] { hub.OnShowRequest(); }); });
    instance.listen();
    hub.DoModal();
    // The loop also ends when the whole program is asked to quit.
    hub.RemoveTrayIconAndPages();
    return false;
}
