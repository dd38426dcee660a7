#pragma once

#include <QRect>

// Where the skinned slider's thumb sits and which position a click means, kept apart
// from the widget so that the mapping can be checked without a window.
namespace slider {

struct Metrics {
    int clientWidth = 0;
    int clientHeight = 0;
    int thumbWidth = 0;
    int rangeMin = 0;
    int rangeMax = 0;
};

// The thumb for a position: centred on its x unless it would pass the right end, where it
// sits flush; never left of 0; the full client height. The position itself is scaled
// (not its distance from the minimum), so that PosFromX is its inverse. An empty or
// reversed range puts the thumb at the left end.
QRect ThumbRect(const Metrics& metrics, int position);

// The position a client x coordinate means: x * (max - min) / track rounded to the nearest
// (halves away from zero), limited to the range. A control no wider than its thumb has no
// track and always means the minimum; so does an empty or reversed range.
int PosFromX(const Metrics& metrics, int x);

} // namespace slider
