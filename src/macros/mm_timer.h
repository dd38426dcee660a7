#pragma once

#include "platform/win_types.h"

// Holds the system timer at its finest period for as long as one holder lives: the first
// holder built sets the period, the last one destroyed releases it, and the holders in
// between change nothing. The program keeps one for its whole run (the recorder's time
// stamps depend on it). Linux timers need no period, so by default nothing is set; a
// PeriodSink, where one is installed, is told what would be.
class CMmTimer {
public:
    // What the timer device offers, in milliseconds.
    struct Caps {
        UINT periodMin = 1;
        UINT periodMax = 1000000;
    };

    // Receives the period to begin and to end.
    class PeriodSink {
    public:
        virtual ~PeriodSink() = default;
        virtual void BeginPeriod(UINT period) = 0;
        virtual void EndPeriod(UINT period) = 0;
    };

    CMmTimer(); // with the system's caps: on Linux 1 ms is the finest
    explicit CMmTimer(Caps caps);
    virtual ~CMmTimer();
    CMmTimer(const CMmTimer&) = delete;
    CMmTimer& operator=(const CMmTimer&) = delete;

    // The period this holder asked for: periodMin raised to at least 1, then lowered to at
    // most periodMax.
    UINT Period() const { return m_period; }
    static UINT PeriodFromCaps(Caps caps);

    // Holders alive now.
    static int LiveCount();

    // Installs the sink (nullptr: none); holders are built and destroyed on one thread, at
    // start and at exit, so no lock is taken.
    static void SetPeriodSink(PeriodSink* sink);

private:
    UINT m_period = 0;
};
