// The keypad pages' texts are drawn in fixed colours (black captions, blue captions of
// remapped keys and the blue version line); the pictures under them must let them read.
#include "controls/draw_text.h"
#include "keypads/keypad_captions.h"
#include "platform/resource_images.h"
#include "support/contrast.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using testsupport::lowestContrast;

constexpr double kReadable = testsupport::kReadableContrast;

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
