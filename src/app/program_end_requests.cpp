#include "app/program_end_requests.h"

#include "app/hub_log.h"
#include "device/block_transfer.h"
#include "platform/clock.h"
#include "platform/settings_file.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>

void ProgramEndRequests::WaitForBlockWrites() {
    if (BlockWritesInProgress() == 0)
        return;
    // A device's block cut short is unusable until written again; the write itself is
    // bounded by its time-outs and resends, this wait only keeps a fault from hanging the end.
    qCInfo(lcHub) << "waiting for a block write to end";
    const auto limit = platform::Clock::scaled(kBlockWriteWait);
    if (::WaitForBlockWrites(limit))
        qCInfo(lcHub) << "the block write has ended";
    else
        qCWarning(lcHub) << "a block write still runs after" << limit.count() << "ms";
}

ProgramEndRequests::ProgramEndRequests(std::function<void()> saveSettings, QObject* parent)
    : QObject(parent), m_saveSettings(std::move(saveSettings)) {
    connect(&m_signals, &platform::TerminationSignals::received, this, [](int signalNumber) {
        qCInfo(lcHub) << "ending on signal" << signalNumber;
        platform::logSettingsFailuresOnly();
        WaitForBlockWrites();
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
    connect(application, &QCoreApplication::aboutToQuit, this, [] { WaitForBlockWrites(); });
    connect(application, &QGuiApplication::commitDataRequest, this,
            [this, noRestart](QSessionManager& manager) {
                noRestart(manager);
                platform::logSettingsFailuresOnly();
                WaitForBlockWrites();
                qCInfo(lcHub) << "the session ends: saving the settings";
                if (m_saveSettings)
                    m_saveSettings();
            });
}
