#include "controls/slider_geometry.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// The slider of the pages: 245 pixels wide with the 14-pixel thumb, so the track is 231.
constexpr int kWidth = 245;
constexpr int kThumb = 14;

slider::Metrics metrics(int minimum, int maximum, int width = kWidth) {
    return {width, 20, kThumb, minimum, maximum};
}

struct ClickCase {
    int minimum;
    int maximum;
    int x;
    int position;
};

class SliderClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(SliderClick, MapsTheClickToAPositionInTheRange) {
    const ClickCase& c = GetParam();
    EXPECT_EQ(slider::PosFromX(metrics(c.minimum, c.maximum), c.x), c.position);
}

INSTANTIATE_TEST_SUITE_P(Examples, SliderClick,
                         ::testing::Values(ClickCase{0, 100, 0, 0}, ClickCase{0, 100, 116, 50},
                                           ClickCase{0, 100, 231, 100}, ClickCase{0, 100, 400, 100},
                                           ClickCase{0, 100, -20, 0},
                                           // A non-zero minimum is not added back.
                                           ClickCase{100, 4000, 0, 100}, ClickCase{100, 4000, 231, 3900},
                                           ClickCase{100, 4000, 236, 3984}, ClickCase{100, 4000, 237, 4000},
                                           // Double-click time and instant DPI ranges.
                                           ClickCase{0, 700, 116, 352}, ClickCase{100, 4000, 116, 1958}));

struct ThumbCase {
    int minimum;
    int maximum;
    int position;
    int left;
};

class SliderThumb : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(SliderThumb, SitsCentredOrFlushRight) {
    const ThumbCase& c = GetParam();
    const QRect thumb = slider::ThumbRect(metrics(c.minimum, c.maximum), c.position);
    EXPECT_EQ(thumb.left(), c.left);
    EXPECT_EQ(thumb.width(), kThumb);
    EXPECT_EQ(thumb.top(), 0);
    EXPECT_EQ(thumb.height(), 20);
}

INSTANTIATE_TEST_SUITE_P(Examples, SliderThumb,
                         ::testing::Values(ThumbCase{0, 100, 0, 0},
                                           // x 115 centred: 115 - 7.
                                           ThumbCase{0, 100, 50, 108},
                                           // At the maximum the right edge touches the control's.
                                           ThumbCase{0, 100, 100, 231},
                                           // One below: x 228, centred.
                                           ThumbCase{0, 100, 99, 221},
                                           // The position itself is scaled: 3900 of 3900 is the end.
                                           ThumbCase{100, 4000, 3900, 231}, ThumbCase{100, 4000, 4000, 231},
                                           ThumbCase{100, 4000, 100, 0}));

TEST(SliderMapping, ClickAndThumbAreInverse) {
    const slider::Metrics m = metrics(0, 100);
    // Near the left end the thumb is held at 0 and so is not centred on its x.
    for (int position = 5; position <= 100; ++position) {
        const QRect thumb = slider::ThumbRect(m, position);
        const int centre = position == 100 ? thumb.right() + 1 : thumb.left() + kThumb / 2;
        EXPECT_NEAR(slider::PosFromX(m, centre), position, 1) << position;
    }
}

// An empty range would divide by zero in the thumb's place; it sits at the left end and
// every click means the one value there is.
TEST(SliderMapping, EmptyOrReversedRangeAndNoTrackStayDefined) {
    EXPECT_EQ(slider::ThumbRect(metrics(50, 50), 50).left(), 0);
    EXPECT_EQ(slider::PosFromX(metrics(50, 50), 120), 50);
    EXPECT_EQ(slider::ThumbRect(metrics(10, 0), 5).left(), 0);
    // A control no wider than its thumb has no track.
    EXPECT_EQ(slider::PosFromX(metrics(0, 100, kThumb), 7), 0);
    EXPECT_EQ(slider::ThumbRect(metrics(0, 100, kThumb), 100).left(), 0);
    // A position far outside the range does not overflow.
    EXPECT_EQ(slider::ThumbRect(metrics(0, 1), 2000000000).left(), 231);
}

TEST(SliderMapping, RoundsHalvesAwayFromZero) {
    // A 4-pixel track over a range of 1: x 2 is one half, x 1 a quarter.
    EXPECT_EQ(slider::PosFromX({18, 20, kThumb, 0, 1}, 2), 1);
    EXPECT_EQ(slider::PosFromX({18, 20, kThumb, 0, 1}, 1), 0);
    EXPECT_EQ(slider::PosFromX({18, 20, kThumb, -1, 0}, -2), -1);
}

// The range's width does not fit an int; nothing overflows.
TEST(SliderMapping, TheWidestRangeStaysDefined) {
    const slider::Metrics widest = metrics(INT32_MIN, INT32_MAX);
    EXPECT_EQ(slider::PosFromX(widest, 0), 0);
    EXPECT_EQ(slider::PosFromX(widest, 231), INT32_MAX);
    EXPECT_EQ(slider::PosFromX(widest, -231), INT32_MIN);
    EXPECT_EQ(slider::PosFromX(widest, INT32_MIN), INT32_MIN);
    // The position itself is scaled, so the maximum sits in the middle of this range.
    EXPECT_EQ(slider::ThumbRect(widest, INT32_MAX).left(), 108);
    EXPECT_EQ(slider::ThumbRect(widest, INT32_MIN).left(), 0);
}

} // namespace
