#pragma once

#include "platform/termination_signals.h"

#include <chrono>
#include <functional>

#include <QObject>

// Requests from outside to end the program: SIGTERM, SIGINT and SIGHUP, and the end of the
// desktop session. They end it the way Exit does: every event loop ends, the loops of open
// dialogs included, and the run's own clean-up follows (tray icon, pages, settings, lock).
// When the session asks the program to save its data, the settings are saved at once: the
// session may end the program without another word. Each of them first waits for a block
// write to a device that runs (see BlockWritesInProgress), so that it ends whole.
class ProgramEndRequests : public QObject {
    Q_OBJECT
public:
    explicit ProgramEndRequests(std::function<void()> saveSettings, QObject* parent = nullptr);

    bool IsWatchingSignals() const { return m_signals.isWatching(); }

    // Longer than any block write takes while its device answers or goes away.
    static constexpr std::chrono::milliseconds kBlockWriteWait{30000};
    // Blocks the calling thread until no block write runs, at most kBlockWriteWait.
    static void WaitForBlockWrites();

private:
    platform::TerminationSignals m_signals;
    std::function<void()> m_saveSettings;
};
