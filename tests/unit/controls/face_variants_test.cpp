/*
 * Checks brightenedFace and greyedFace against floating-point references of their colour matrices,
 * one pixel at a time, allowing one step per channel. Each reference works on straight colour and
 * then premultiplies, so it can be compared with the ARGB32_Premultiplied images the functions
 * return for an image with alpha. A second test feeds an opaque RGB32 image and checks that both
 * results keep that format and that the input face is unchanged.
 */
#include "controls/face_variants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Straight, not premultiplied, channels from 0 to 255, with alpha passed through as given.
struct Pixel {
    int red;
    int green;
    int blue;
    int alpha;
};

// Lets gtest name a failing parameter as rgba(r, g, b, a) instead of dumping bytes.
void PrintTo(const Pixel& pixel, std::ostream* out) {
    *out << "rgba(" << pixel.red << ", " << pixel.green << ", " << pixel.blue << ", " << pixel.alpha << ")";
}

// The colour matrices in floating point on straight colour, then premultiplied.
QRgb expectedBrightened(const Pixel& pixel) {
    // Scales the unit value by 1.05, adds 0.05, clamps to [0, 1] and rounds back. For example, 128
    // gives 0.527 + 0.05 = 0.577, which is 147, and 250 gives 1.079, which is clamped to 255.
    const auto channel = [](int value) {
        return static_cast<int>(std::lround(std::clamp(1.05 * value / 255.0 + 0.05, 0.0, 1.0) * 255.0));
    };
    return qPremultiply(qRgba(channel(pixel.red), channel(pixel.green), channel(pixel.blue), pixel.alpha));
}

// Weighted grey on straight colour: 200, 30, 90 gives 60 + 17.7 + 9.9 = 87.6, which rounds to 88.
QRgb expectedGreyed(const Pixel& pixel) {
    const int grey = static_cast<int>(std::lround(0.3 * pixel.red + 0.59 * pixel.green + 0.11 * pixel.blue));
    return qPremultiply(qRgba(grey, grey, grey, pixel.alpha));
}

// The largest absolute difference over the four channels, so a bound of 1 holds every channel to
// one step.
int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// Format_ARGB32 holds straight alpha, so setPixel stores the channels exactly as the table gives
// them.
QImage onePixel(const Pixel& pixel) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(pixel.red, pixel.green, pixel.blue, pixel.alpha));
    return image;
}

class FaceVariants : public testing::TestWithParam<Pixel> {};

TEST_P(FaceVariants, MatchTheColourMatricesWithinOneStep) {
    const QImage face = onePixel(GetParam());
    const QImage bright = brightenedFace(face);
    const QImage grey = greyedFace(face);
    ASSERT_EQ(bright.format(), QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(grey.format(), QImage::Format_ARGB32_Premultiplied);
    // A tolerance of one step absorbs the rounding of an integer implementation against the
    // floating-point reference.
    EXPECT_LE(distance(bright.pixel(0, 0), expectedBrightened(GetParam())), 1);
    EXPECT_LE(distance(grey.pixel(0, 0), expectedGreyed(GetParam())), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, FaceVariants,
                         testing::Values(Pixel{0, 0, 0, 255}, Pixel{255, 255, 255, 255},
                                         Pixel{128, 128, 128, 255}, Pixel{200, 30, 90, 255},
                                         // Clamped at full strength.
                                         Pixel{250, 243, 10, 255},
                                         // Partly and fully transparent: alpha stays.
                                         Pixel{200, 100, 50, 128}, Pixel{255, 255, 255, 1},
                                         Pixel{0, 0, 0, 0}));

TEST(FaceVariantsOfAnOpaqueImage, KeepItsFormatAndLeaveTheFaceAsItWas) {
    // RGB32 has no alpha channel, so the results are expected to stay in this format rather than
    // become premultiplied.
    QImage face(3, 2, QImage::Format_RGB32);
    face.fill(qRgb(100, 150, 200));
    const QImage grey = greyedFace(face);
    const QImage bright = brightenedFace(face);
    EXPECT_EQ(grey.format(), QImage::Format_RGB32);
    EXPECT_EQ(bright.format(), QImage::Format_RGB32);
    EXPECT_LE(distance(grey.pixel(2, 1), expectedGreyed({100, 150, 200, 255})), 1);
    EXPECT_LE(distance(bright.pixel(2, 1), expectedBrightened({100, 150, 200, 255})), 1);
    // The input still reads its fill colour, so neither function writes into the image it is
    // given.
    EXPECT_EQ(face.pixel(2, 1), qRgb(100, 150, 200));
}

} // namespace
