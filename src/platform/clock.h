#pragma once

#include <chrono>

namespace platform {

// Every pause, timer period and time-out of the program goes through here, so that
// TOLVARN_TIME_SCALE (a factor at most 1, for tests) shortens all of them at once.
class Clock {
public:
    using Milliseconds = std::chrono::milliseconds;

    static double scale();
    static void setScaleForTesting(double factor);

    // A duration of the program's own time in real time.
    static Milliseconds scaled(Milliseconds duration);
    static int scaledMs(int milliseconds);

    static void sleep(Milliseconds duration);
    static void sleepMs(int milliseconds) { sleep(Milliseconds(milliseconds)); }
};

} // namespace platform
