/*
 * Keep one key-map write running at a time; requests made meanwhile fold into one waiting scope.
 */
#include "devicepage/key_map_state.h"

#include <algorithm>

std::optional<int> KeyMapApplyQueue::Request(int scope) {
    if (m_running) {
        // The wider scope wins: a waiting 0 and a new 1 leave 1 waiting.
        m_waiting = std::max(scope, m_waiting.value_or(scope));
        return std::nullopt;
    }
    m_running = true;
    ++m_started;
    return scope;
}

std::optional<int> KeyMapApplyQueue::Finished(bool ok) {
    m_running = false;
    const std::optional<int> next = std::exchange(m_waiting, std::nullopt);
    if (!ok || !next)
        return std::nullopt;
    return Request(*next);
}
