// The keypad pages' texts are drawn in fixed colours (black captions, blue captions of
// remapped keys and the blue version line); the pictures under them must let them read.
#include "controls/draw_text.h"
#include "keypads/keypad_captions.h"
#include "platform/resource_images.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

namespace {

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& one, const QColor& other) {
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The lowest contrast of text against the pixels of area in the picture.
double lowestContrast(const QImage& picture, const QRect& area, const QColor& text) {
    double lowest = 21.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            lowest = std::min(lowest, contrast(picture.pixelColor(x, y), text));
    }
    return lowest;
}

constexpr double kReadable = 4.5;

TEST(KeypadCaptionContrast, CaptionsReadOnEveryKeyFace) {
    const QColor plain = colorFromRef(keyCaptionColour(true));
    const QColor remapped = colorFromRef(keyCaptionColour(false));
    // The key faces and their pressed looks: the middle of the cap, where the caption stands.
    for (const UINT face : {206u, 207u, 204u, 281u, 280u, 279u}) {
        const QImage picture = platform::loadPngResource(face);
        ASSERT_FALSE(picture.isNull()) << face;
        const QRect middle(picture.width() / 4, picture.height() / 3, picture.width() / 2,
                           picture.height() / 3);
        EXPECT_GE(lowestContrast(picture, middle, plain), kReadable) << face;
        EXPECT_GE(lowestContrast(picture, middle, remapped), kReadable) << face;
    }
}

TEST(KeypadCaptionContrast, TheVersionLineReadsOnThePanel) {
    const QImage panel = platform::loadPngResource(199);
    ASSERT_FALSE(panel.isNull());
    // "FW Ver 1.00" at (50, 78), 16 pixels high at most.
    EXPECT_GE(lowestContrast(panel, QRect(50, 78, 120, 20), QColor(0, 0, 255)), kReadable);
}

} // namespace
