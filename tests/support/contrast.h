#pragma once

// Whether a text colour reads on a picture: relative luminance and contrast ratio as the
// web's accessibility guidelines define them (4.5:1 for normal text).

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QImage>
#include <QRect>

namespace testsupport {

inline constexpr double kReadableContrast = 4.5;

inline double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

inline double contrast(const QColor& one, const QColor& other) {
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The lowest contrast of text against the pixels of area in the picture.
inline double lowestContrast(const QImage& picture, const QRect& area, const QColor& text) {
    double lowest = 21.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            lowest = std::min(lowest, contrast(picture.pixelColor(x, y), text));
    }
    return lowest;
}

} // namespace testsupport
