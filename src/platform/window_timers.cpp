#include "platform/window_timers.h"

#include "platform/clock.h"

#include <QTimerEvent>

namespace platform {

WindowTimers::WindowTimers(QObject* owner, Handler onTimer) : QObject(owner), m_onTimer(std::move(onTimer)) {}

bool WindowTimers::SetTimer(UINT id, int periodMs) {
    KillTimer(id);
    const int qtTimerId = startTimer(Clock::scaledMs(periodMs < 0 ? 0 : periodMs), Qt::PreciseTimer);
    if (qtTimerId == 0)
        return false;
    m_timers[id] = {qtTimerId, periodMs};
    return true;
}

void WindowTimers::KillTimer(UINT id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    killTimer(it->second.qtTimerId);
    m_timers.erase(it);
}

void WindowTimers::KillAll() {
    for (const auto& [id, running] : m_timers)
        killTimer(running.qtTimerId);
    m_timers.clear();
}

int WindowTimers::Period(UINT id) const {
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? 0 : it->second.periodMs;
}

void WindowTimers::timerEvent(QTimerEvent* event) {
    for (const auto& [id, running] : m_timers) {
        if (running.qtTimerId == event->timerId()) {
            const UINT firing = id;
            // The handler may set or kill timers, so the map is not touched after it.
            m_onTimer(firing);
            return;
        }
    }
    QObject::timerEvent(event);
}

} // namespace platform
