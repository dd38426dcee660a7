#include "app/program_end_requests.h"

#include "app/hub_log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>

ProgramEndRequests::ProgramEndRequests(std::function<void()> saveSettings, QObject* parent)
    : QObject(parent), m_saveSettings(std::move(saveSettings)) {
    connect(&m_signals, &platform::TerminationSignals::received, this, [](int signalNumber) {
        qCInfo(lcHub) << "ending on signal" << signalNumber;
        QCoreApplication::exit(0);
    });
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        return;
    // The autostart entry starts the program at the next login; a restart by the session
    // as well would make a second copy.
    const auto noRestart = [](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
    };
    connect(application, &QGuiApplication::saveStateRequest, this, noRestart);
    connect(application, &QGuiApplication::commitDataRequest, this,
            [this, noRestart](QSessionManager& manager) {
                noRestart(manager);
                qCInfo(lcHub) << "the session ends: saving the settings";
                if (m_saveSettings)
                    m_saveSettings();
            });
}
