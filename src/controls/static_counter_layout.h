#pragma once

#include <vector>

#include <QString>

// Geometry of the seven-segment counter, kept apart from the widget so that it can be
// checked without painting.
namespace counter {

// Segment bits: 0x80 a (top) ... 0x02 g (middle); 0x100 decimal point, 0x101 colon,
// 999 every segment (the dimmed figure eight).
inline constexpr unsigned kMaskPoint = 0x100;
inline constexpr unsigned kMaskColon = 0x101;
inline constexpr unsigned kMaskAll = 999;

// The mask of a character; 0 for one that has none (it takes a cell and draws nothing).
unsigned characterMask(QChar character);

struct Metrics {
    int thickness = 1; // also the pen width
    int length = 1;
};
// Fixed at the first paint from the client height.
Metrics metricsFor(int clientBottom, bool showBottomStrip, int bottomStripHeight);

struct Cell {
    int x = 0;
    unsigned mask = 0;
    bool dimmed = false; // the dimmed figure eight goes behind it
};
// Pads on the left to minimumCharacters (at most 40 spaces) and places every character.
std::vector<Cell> layout(const QString& text, const Metrics& metrics, int minimumCharacters = 0,
                         bool showDimmedSegments = true);

struct Line {
    int x1, y1, x2, y2;
};
// The strokes of one mask in a cell at x.
std::vector<Line> segmentLines(unsigned mask, int x, const Metrics& metrics);

} // namespace counter
