#include "controls/rgb_to_hsl240.h"

#include <algorithm>

// Converts a COLORREF to hue, saturation and luminance, each scaled from 0..1 to 0..240. Luminance
// is the mean of the largest and smallest channel, saturation their spread relative to it, and hue
// the sector of the largest channel plus the offset within it.
void RgbToHsl240(COLORREF colour, double& hue, double& saturation, double& luminance) {
    const double red = GetRValue(colour) / 255.0;
    const double green = GetGValue(colour) / 255.0;
    const double blue = GetBValue(colour) / 255.0;
    const double maximum = std::max({red, green, blue});
    const double minimum = std::min({red, green, blue});
    luminance = (maximum + minimum) / 2.0;
    if (maximum == minimum) {
        hue = 0.0;
        saturation = 0.0;
    } else {
        const double delta = maximum - minimum;
        // Neither divisor is 0 here: max + min > 0 and 2 - max - min > 0 once max != min.
        saturation = luminance < 0.5 ? delta / (maximum + minimum) : delta / (2.0 - maximum - minimum);
        if (red == maximum)
            hue = (green - blue) / delta;
        else if (green == maximum)
            hue = 2.0 + (blue - red) / delta;
        else
            hue = 4.0 + (red - green) / delta;
        hue /= 6.0;
        if (hue < 0.0)
            hue += 1.0;
    }
    // Pure red gives hue 0, saturation 240, luminance 120; a grey gives hue and saturation 0.
    hue *= 240.0;
    saturation *= 240.0;
    luminance *= 240.0;
}
