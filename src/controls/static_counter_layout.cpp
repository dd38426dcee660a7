/*
 * Turns counter text into seven-segment strokes. characterMask maps a character to segment bits,
 * and metricsFor derives stroke thickness and segment length from the client height. layout gives
 * each padded character a cell at an x offset, and segmentLines turns one cell's mask into line
 * strokes at that x. layout and segmentLines both take the same Metrics, so that cell spacing
 * matches stroke size.
 */
#include "controls/static_counter_layout.h"

#include <algorithm>

namespace counter {

unsigned characterMask(QChar character) {
    switch (character.unicode()) {
    case '0':
        return 0xFC;
    case '1':
        return 0x60;
    case '2':
        return 0xDA;
    case '3':
        return 0xF2;
    case '4':
        return 0x66;
    case '5':
        return 0xB6;
    case '6':
        return 0xBE;
    case '7':
        return 0xE0;
    case '8':
        return 0xFE;
    case '9':
        return 0xF6;
    case '-':
        return 0x02;
    case '.':
        return kMaskPoint;
    case ':':
        return kMaskColon;
    default:
        return 0;
    }
}

Metrics metricsFor(int clientBottom, bool showBottomStrip, int bottomStripHeight) {
    // With the bottom strip shown, the strip's height is subtracted from the client bottom and 2
    // is added. Example: bottom 100 and strip 20 give height 82, thickness 4 (82 × 0.06 = 4.92,
    // truncated) and length 28 (28.7, truncated). The max with 1 keeps strokes visible at tiny
    // heights.
    const int height = showBottomStrip ? clientBottom + 2 - bottomStripHeight : clientBottom;
    Metrics metrics;
    metrics.thickness = std::max(1, static_cast<int>(height * 0.06));
    metrics.length = std::max(1, static_cast<int>(height * 0.35));
    return metrics;
}

std::vector<Cell> layout(const QString& text, const Metrics& metrics, int minimumCharacters,
                         bool showDimmedSegments) {
    QString padded = text;
    // At most 40 spaces are added, so a minimumCharacters far above the text length gives the text
    // plus 40 spaces, not the full minimum.
    if (minimumCharacters > 0 && padded.size() < minimumCharacters)
        padded.prepend(QString(std::min<qsizetype>(minimumCharacters - padded.size(), 40), QLatin1Char(' ')));

    const int t = metrics.thickness;
    const int l = metrics.length;
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(padded.size()));
    int x = 0;
    for (qsizetype i = 0; i < padded.size(); ++i) {
        const QChar character = padded.at(i);
        // The advance depends on the neighbours. A colon sits t + l after the previous cell, the
        // cell after a colon sits l + 1 after it, and any other cell sits l + 4t further on. With
        // t = 4 and l = 28, "12" puts its cells 44 apart.
        if (i > 0) {
            if (character == QLatin1Char(':'))
                x += t + l;
            else if (padded.at(i - 1) == QLatin1Char(':'))
                x += l + 1;
            else
                x += l + 4 * t;
        }
        // A colon never gets the dimmed eight behind it. A space has mask 0 but still gets the
        // dimmed eight when showDimmedSegments is set.
        cells.push_back({x, characterMask(character), showDimmedSegments && character != QLatin1Char(':')});
    }
    return cells;
}

std::vector<Line> segmentLines(unsigned mask, int x, const Metrics& metrics) {
    const int t = metrics.thickness;
    const int l = metrics.length;
    std::vector<Line> lines;
    // The point and colon masks are handled first because they need their own strokes rather than
    // the segment bits tested below.
    if (mask == kMaskPoint) {
        lines.push_back({x + 2 * t, 2 * l + 4 * t, x + l / 2, 2 * l + 4 * t});
        return lines;
    }
    if (mask == kMaskColon) {
        lines.push_back({x + 4 * t, l, x + 2 * t + l / 2, l});
        lines.push_back({x + 4 * t, 2 * l + t, x + 2 * t + l / 2, 2 * l + t});
        return lines;
    }
    // kMaskAll is replaced by 0xFE, the seven segment bits, instead of being tested bit by bit.
    const unsigned bits = mask == kMaskAll ? 0xFEu : mask;
    // Horizontal strokes run from x + 2t to x + l. Vertical strokes sit at x + t on the left or x
    // + l + t on the right. Upper verticals span 2t to l + 2t and lower ones l + 4t to 2l + 3t,
    // which leaves gaps where segments meet.
    if (bits & 0x80)
        lines.push_back({x + 2 * t, t, x + l, t});
    if (bits & 0x40)
        lines.push_back({x + l + t, 2 * t, x + l + t, l + 2 * t});
    if (bits & 0x20)
        lines.push_back({x + l + t, l + 4 * t, x + l + t, 2 * l + 3 * t});
    if (bits & 0x10)
        lines.push_back({x + 2 * t, 2 * l + 4 * t, x + l, 2 * l + 4 * t});
    if (bits & 0x08)
        lines.push_back({x + t, l + 4 * t, x + t, 2 * l + 3 * t});
    if (bits & 0x04)
        lines.push_back({x + t, 2 * t, x + t, l + 2 * t});
    if (bits & 0x02)
        lines.push_back({x + 2 * t, l + 3 * t, x + l, l + 3 * t});
    return lines;
}

} // namespace counter
