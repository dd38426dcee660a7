/*
 * Maps the program's timer ids to Qt timers started on a receiver object, which is made on first
 * use as a child of the owner. The receiver's timer events come back to Fired(), which finds the
 * id and calls the handler. SetTimer kills any timer under the same id first, so one id holds at
 * most one Qt timer. The receiver is held through a QPointer, so once the owner has destroyed it,
 * KillTimer and KillAll skip the Qt call.
 */
#include "platform/window_timers.h"

#include "platform/clock.h"

#include <QTimerEvent>

namespace platform {

// Receives the timers' events for the owner, whose child it is.
class WindowTimers::Receiver : public QObject {
public:
    Receiver(QObject* owner, WindowTimers& timers) : QObject(owner), m_timers(timers) {}

protected:
    void timerEvent(QTimerEvent* event) override { m_timers.Fired(event->timerId()); }

private:
    WindowTimers& m_timers;
};

WindowTimers::WindowTimers(QObject* owner, Handler onTimer) : m_owner(owner), m_onTimer(std::move(onTimer)) {}

WindowTimers::~WindowTimers() {
    // When the owner has already destroyed the receiver, data() is null and this delete does
    // nothing.
    delete m_receiver.data();
}

bool WindowTimers::SetTimer(UINT id, int periodMs) {
    KillTimer(id);
    if (m_receiver == nullptr)
        m_receiver = new Receiver(m_owner, *this);
    const int qtTimerId =
        m_receiver->startTimer(Clock::scaledMs(periodMs < 0 ? 0 : periodMs), Qt::PreciseTimer);
    if (qtTimerId == 0)
        return false;
    m_timers[id] = {qtTimerId, periodMs};
    return true;
}

void WindowTimers::KillTimer(UINT id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (m_receiver != nullptr)
        m_receiver->killTimer(it->second.qtTimerId);
    m_timers.erase(it);
}

void WindowTimers::KillAll() {
    if (m_receiver != nullptr) {
        for (const auto& [id, running] : m_timers)
            m_receiver->killTimer(running.qtTimerId);
    }
    m_timers.clear();
}

int WindowTimers::Period(UINT id) const {
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? 0 : it->second.periodMs;
}

void WindowTimers::Fired(int qtTimerId) {
    for (const auto& [id, running] : m_timers) {
        if (running.qtTimerId == qtTimerId) {
            const UINT firing = id;
            // The handler may set or kill timers, so the map is not touched after it.
            m_onTimer(firing);
            return;
        }
    }
}

} // namespace platform
