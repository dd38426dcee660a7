// The keyboard pages' key faces carry captions in fixed colours: white key captions and teal
// captions of remapped keys in the lower part, blue Fn-layer captions in the upper right. The
// faces must let them read.
#include "platform/resource_images.h"
#include "support/contrast.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using testsupport::kReadableContrast;
using testsupport::lowestContrast;

const QColor kWhite(255, 255, 255);
const QColor kRemapped(0, 142, 170);
const QColor kFnLayer(0, 0, 255);

// Every key face of the keyboard pages.
constexpr UINT kFaces[] = {287, 288, 289, 290, 291, 292, 293, 294, 296, 297, 298, 299, 300, 372};

TEST(KeyboardKeyFaceContrast, LowerCaptionsReadOnEveryKeyFace) {
    for (const UINT face : kFaces) {
        const QImage picture = platform::loadPngResource(face);
        ASSERT_FALSE(picture.isNull()) << face;
        // The middle of the cap's lower two thirds, where the caption stands.
        const QRect lower(picture.width() / 4, picture.height() / 3 + 2, picture.width() / 2,
                          picture.height() / 3);
        EXPECT_GE(lowestContrast(picture, lower, kRemapped), kReadableContrast) << face;
        EXPECT_GE(lowestContrast(picture, lower, kWhite), kReadableContrast) << face;
    }
}

// Pure blue reads at best 2.4:1 on black; on faces dark enough for the teal captions the
// Fn-layer captions come as close to that as they can.
TEST(KeyboardKeyFaceContrast, FnLayerCaptionsReadAsWellAsBlueCanOnADarkFace) {
    for (const UINT face : kFaces) {
        const QImage picture = platform::loadPngResource(face);
        ASSERT_FALSE(picture.isNull()) << face;
        const QRect upper(picture.width() / 3 + 4, 4, picture.width() / 2 - 8, picture.height() / 3 - 4);
        EXPECT_GE(lowestContrast(picture, upper, kFnLayer), 2.0) << face;
    }
}

} // namespace
