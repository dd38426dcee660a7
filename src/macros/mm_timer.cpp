/*
 * Counts live holders in a file-wide counter. The installed sink is told to begin only when the
 * count goes from zero to one, and to end only when it returns to zero.
 */
#include "macros/mm_timer.h"

#include <algorithm>

namespace {

int s_liveCount = 0;
CMmTimer::PeriodSink* s_sink = nullptr;

} // namespace

CMmTimer::CMmTimer() : CMmTimer(Caps{}) {}

CMmTimer::CMmTimer(Caps caps) : m_period(PeriodFromCaps(caps)) {
    if (s_liveCount == 0 && s_sink != nullptr)
        s_sink->BeginPeriod(m_period);
    ++s_liveCount;
}

CMmTimer::~CMmTimer() {
    --s_liveCount;
    if (s_liveCount == 0 && m_period != 0 && s_sink != nullptr)
        s_sink->EndPeriod(m_period);
}

UINT CMmTimer::PeriodFromCaps(Caps caps) {
    // For caps {0, 1000000} this gives 1, and for {5, 3} it gives 3.
    return std::min(std::max(caps.periodMin, 1u), caps.periodMax);
}

int CMmTimer::LiveCount() {
    return s_liveCount;
}

void CMmTimer::SetPeriodSink(PeriodSink* sink) {
    s_sink = sink;
}
