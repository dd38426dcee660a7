/*
 * Runs RgbToHsl240 over a table of known colours and checks hue, saturation and luminance, each on
 * a 0 to 240 scale, to within 0.01. Luminance is the mean of the largest and smallest channel
 * scaled to 240: grey 128 gives 128 / 255 × 240 = 120.47, and 128, 0, 0 gives 64 / 255 × 240 =
 * 60.235.
 */
#include "controls/rgb_to_hsl240.h"

#include <gtest/gtest.h>

namespace {

struct HslCase {
    COLORREF colour;
    double hue;
    double saturation;
    double luminance;
};

class Hsl240 : public ::testing::TestWithParam<HslCase> {};

TEST_P(Hsl240, KnownColours) {
    const HslCase& c = GetParam();
    // Starting the outputs at -1 makes an output the function leaves unwritten fail the
    // comparison.
    double hue = -1;
    double saturation = -1;
    double luminance = -1;
    RgbToHsl240(c.colour, hue, saturation, luminance);
    EXPECT_NEAR(hue, c.hue, 0.01);
    EXPECT_NEAR(saturation, c.saturation, 0.01);
    EXPECT_NEAR(luminance, c.luminance, 0.01);
}

// Colours are 0x00BBGGRR.
INSTANTIATE_TEST_SUITE_P(
    Table, Hsl240,
    ::testing::Values(HslCase{RGB(0, 0, 0), 0, 0, 0}, HslCase{RGB(255, 255, 255), 0, 0, 240},
                      HslCase{RGB(128, 128, 128), 0, 0, 120.47}, HslCase{RGB(255, 0, 0), 0, 240, 120},
                      HslCase{RGB(0, 255, 0), 80, 240, 120}, HslCase{RGB(0, 0, 255), 160, 240, 120},
                      HslCase{RGB(255, 255, 0), 40, 240, 120}, HslCase{RGB(0, 255, 255), 120, 240, 120},
                      HslCase{RGB(255, 0, 255), 200, 240, 120}, HslCase{RGB(128, 0, 0), 0, 240, 60.235},
                      // Luminance above one half takes the other saturation form.
                      HslCase{RGB(255, 204, 204), 0, 240, 216},
                      // Red largest with blue above green: the hue wraps below 240.
                      HslCase{RGB(255, 0, 128), 219.92, 240, 120},
                      HslCase{RGB(0x0E, 0x1D, 0x32), 143.33, 135, 30.12}));

} // namespace
