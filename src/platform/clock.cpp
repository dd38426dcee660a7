/*
 * Keeps one process-wide time-scale factor and shortens durations by it. The factor is read from
 * TOLVARN_TIME_SCALE on first use and tests may replace it. It lives in a relaxed atomic, so any
 * thread may read or change it.
 */
#include "platform/clock.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

namespace platform {
namespace {

double scaleFromEnvironment() {
    const char* text = std::getenv("TOLVARN_TIME_SCALE");
    if (text == nullptr || *text == '\0')
        return 1.0;
    char* end = nullptr;
    // Only a missing numeric prefix is rejected, so text such as "0.5x" is taken as 0.5.
    const double value = std::strtod(text, &end);
    // A factor above 1 or a garbled value never slows the program down.
    if (end == text || !std::isfinite(value) || value <= 0.0 || value > 1.0)
        return 1.0;
    return value;
}

std::atomic<double>& scaleFactor() {
    static std::atomic<double> factor{scaleFromEnvironment()};
    return factor;
}

} // namespace

double Clock::scale() {
    return scaleFactor().load(std::memory_order_relaxed);
}

void Clock::setScaleForTesting(double factor) {
    scaleFactor().store(factor > 0.0 && factor <= 1.0 ? factor : 1.0, std::memory_order_relaxed);
}

Clock::Milliseconds Clock::scaled(Milliseconds duration) {
    const double factor = scale();
    if (factor >= 1.0 || duration.count() <= 0)
        return duration;
    // Rounding up and then clamping to 1 ms keeps any positive duration from becoming zero. For
    // example, 1000 ms at 0.25 gives 250 ms, and 3 ms at 0.1 gives 0.3, which rounds up to 1 ms.
    const auto shortened = static_cast<long long>(std::ceil(static_cast<double>(duration.count()) * factor));
    return Milliseconds(shortened < 1 ? 1 : shortened);
}

int Clock::scaledMs(int milliseconds) {
    return static_cast<int>(scaled(Milliseconds(milliseconds)).count());
}

void Clock::sleep(Milliseconds duration) {
    const auto real = scaled(duration);
    if (real.count() > 0)
        std::this_thread::sleep_for(real);
}

} // namespace platform
