#pragma once

#include "platform/win_types.h"

#include <functional>
#include <map>

#include <QObject>
#include <QPointer>

namespace platform {

// A window's timers, keyed by the program's fixed timer ids. A timer fires periodically until it
// is killed; setting a running id again restarts it with the new period. Periods go
// through the clock, so the test time scale shortens them.
class WindowTimers {
public:
    using Handler = std::function<void(UINT id)>;

    // The timers stop with owner, or with this object, whichever goes first.
    WindowTimers(QObject* owner, Handler onTimer);
    ~WindowTimers();
    WindowTimers(const WindowTimers&) = delete;
    WindowTimers& operator=(const WindowTimers&) = delete;

    bool SetTimer(UINT id, int periodMs);
    void KillTimer(UINT id);
    void KillAll();
    bool IsRunning(UINT id) const { return m_timers.count(id) != 0; }
    // The period last asked for (before scaling); 0 when the timer is not running.
    int Period(UINT id) const;

private:
    class Receiver;
    struct Running {
        int qtTimerId;
        int periodMs;
    };

    void Fired(int qtTimerId);

    QObject* m_owner;
    Handler m_onTimer;
    // Made, a child of the owner, when the first timer is set: every skinned button has timers,
    // and few of them ever run one.
    QPointer<QObject> m_receiver;
    std::map<UINT, Running> m_timers;
};

} // namespace platform
