#include "controls/slider_geometry.h"

#include <algorithm>
#include <cstdint>

namespace slider {

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = (c < 0 ? -static_cast<std::int64_t>(c) : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product);
    const std::int64_t divisor = c < 0 ? -static_cast<std::int64_t>(c) : c;
    const std::int64_t result = (magnitude + half) / divisor;
    if (result > INT32_MAX)
        return -1;
    return static_cast<int>(negative ? -result : result);
}

QRect ThumbRect(const Metrics& metrics, int position) {
    const int track = metrics.clientWidth - metrics.thumbWidth;
    const int span = metrics.rangeMax - metrics.rangeMin;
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
    const int track = metrics.clientWidth - metrics.thumbWidth;
    int position = track > 0 ? MulDiv(x, metrics.rangeMax - metrics.rangeMin, track) : metrics.rangeMin;
    position = std::min(position, metrics.rangeMax);
    position = std::max(position, metrics.rangeMin);
    return position;
}

} // namespace slider
