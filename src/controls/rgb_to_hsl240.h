#pragma once

#include "platform/win_types.h"

// Hue, saturation and luminance of a colour, each on the 0..240 scale of the Windows
// colour dialog (hue 240 is red again). Grey colours have hue and saturation 0.
void RgbToHsl240(COLORREF colour, double& hue, double& saturation, double& luminance);
