#pragma once

#include "platform/win_types.h"

#include <functional>
#include <map>

#include <QObject>

namespace platform {

// A window's timers, keyed by the program's fixed timer ids. A timer fires periodically until it
// is killed; setting a running id again restarts it with the new period. Periods go
// through the clock, so the test time scale shortens them.
class WindowTimers : public QObject {
public:
    using Handler = std::function<void(UINT id)>;

    // The timers stop with owner, whose child this object becomes.
    WindowTimers(QObject* owner, Handler onTimer);

    bool SetTimer(UINT id, int periodMs);
    void KillTimer(UINT id);
    void KillAll();
    bool IsRunning(UINT id) const { return m_timers.count(id) != 0; }
    // The period last asked for (before scaling); 0 when the timer is not running.
    int Period(UINT id) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Running {
        int qtTimerId;
        int periodMs;
    };
    Handler m_onTimer;
    std::map<UINT, Running> m_timers;
};

} // namespace platform
