#include "controls/slider_geometry.h"

#include <algorithm>
#include <cstdint>

namespace slider {

namespace {

// The width of the range, which need not fit an int (INT_MIN..INT_MAX).
std::int64_t Span(const Metrics& metrics) {
    return static_cast<std::int64_t>(metrics.rangeMax) - metrics.rangeMin;
}

} // namespace

QRect ThumbRect(const Metrics& metrics, int position) {
    const int track = metrics.clientWidth - metrics.thumbWidth;
    const std::int64_t span = Span(metrics);
    int x = 0;
    if (span > 0) {
        const double scaled = static_cast<double>(track) * position / span;
        // Clamped before the conversion so that a position outside the range cannot
        // overflow the integer.
        x = static_cast<int>(std::clamp(scaled, -1e9, 1e9));
    }
    if (x < track)
        x -= metrics.thumbWidth / 2;
    else
        x = track;
    if (x < 0)
        x = 0;
    return QRect(x, 0, metrics.thumbWidth, metrics.clientHeight);
}

int PosFromX(const Metrics& metrics, int x) {
    const std::int64_t track = static_cast<std::int64_t>(metrics.clientWidth) - metrics.thumbWidth;
    if (track <= 0 || metrics.rangeMax < metrics.rangeMin)
        return metrics.rangeMin;
    // x * span fits: |x| <= 2^31 and span < 2^32. Rounded to nearest, halves away from 0.
    const std::int64_t product = static_cast<std::int64_t>(x) * Span(metrics);
    const std::int64_t half = track / 2;
    const std::int64_t scaled = product < 0 ? -((-product + half) / track) : (product + half) / track;
    return static_cast<int>(std::clamp<std::int64_t>(scaled, metrics.rangeMin, metrics.rangeMax));
}

} // namespace slider
