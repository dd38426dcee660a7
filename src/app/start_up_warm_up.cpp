/*
 * Hands the read-ahead the settings files of this start as soon as it is made; ApplicationReady
 * then warms the fonts, loads the window icon and starts two threads, one reading the string
 * tables and one opening the session bus, which the destructor waits for.
 */
#include "app/start_up_warm_up.h"

#include "app/hub_tables.h"
#include "platform/profile_settings.h"
#include "platform/settings_file.h"
#include "platform/string_table.h"

#include <QDBusConnection>
#include <QFileInfo>

namespace {

// Two organization and application pairs: the profile settings, named after the program's file
// name as Qt names the application, and the fixed settings file.
std::vector<std::pair<QString, QString>> settingsFilesOfStart(const char* programPath) {
    const QString application = QFileInfo(QString::fromLocal8Bit(programPath)).fileName();
    return {{QString::fromLatin1(platform::kProfileOrganization), application},
            {QString::fromLatin1(platform::kSettingsOrganization),
             QString::fromLatin1(platform::kSettingsApplication)}};
}

} // namespace

StartUpWarmUp::StartUpWarmUp(const char* programPath) : m_settings(settingsFilesOfStart(programPath)) {}

StartUpWarmUp::~StartUpWarmUp() {
    // Threads that ApplicationReady never started are not joinable and are skipped.
    for (std::thread* thread : {&m_strings, &m_sessionBus}) {
        if (thread->joinable())
            thread->join();
    }
}

void StartUpWarmUp::ApplicationReady() {
    // A second call stops here: assigning a new thread to a still joinable std::thread would end
    // the program.
    if (m_icon)
        return;
    m_fonts.ApplicationReady();
    // The hub's window icon, which every window shows.
    m_icon.emplace(kTrayIconId);
    m_strings = std::thread([] { platform::readUiStringTables(); });
    m_sessionBus = std::thread([] { QDBusConnection::sessionBus(); });
}
