/*
 * Holds the text progress bar's logic apart from painting: the upper bound and clamping of the
 * position, wrap-around stepping, the caption text, and how the client rectangle splits into bar
 * and background parts. The split covers horizontal, vertical and marquee styles. Every function
 * reads a State and returns a result without changing it. fraction and lengthFor convert a
 * position into a length along the control in double and clamp it before returning to int.
 */
#include "controls/text_progress_ctrl_layout.h"

#include <algorithm>
#include <cmath>

namespace textprogress {
namespace {

// In double: the differences of two ints need not fit an int.
double fraction(const State& state) {
    // The division is only reached when maximum > minimum, because both callers return early
    // otherwise.
    return (static_cast<double>(state.position) - state.minimum) /
           (static_cast<double>(state.maximum) - state.minimum);
}

// A length along the control for a position far outside the range (the range messages do not
// clamp it) must still be an int; a few control lengths either way draw the same.
int lengthFor(int size, double part) {
    // Example: size 200 gives a limit of 804, so a part of 1e6 becomes 804 pixels, still past the
    // control's far edge.
    const double limit = 4.0 * (std::abs(static_cast<double>(size)) + 1.0);
    return static_cast<int>(std::clamp(size * part, -limit, limit));
}

} // namespace

int upperBound(const State& state) {
    if (!state.marquee)
        return state.maximum;
    // In marquee style the maximum is scaled by (100 + width) percent and rounded. Example:
    // maximum 100 and width 20 give (120 × 100 + 0.5) / 100 = 120.
    return static_cast<int>(((100.0 + state.marqueeWidth) * state.maximum + 0.5) / 100.0);
}

int clampPosition(const State& state, int position) {
    // The minimum is applied first and the upper bound second, so if upperBound falls below the
    // minimum, the upper bound wins.
    if (position < state.minimum)
        position = state.minimum;
    const int upper = upperBound(state);
    if (position > upper)
        position = upper;
    return position;
}

int steppedPosition(const State& state) {
    // In 64 bits, so that a step near the ends of int cannot overflow.
    long long next = static_cast<long long>(state.position) + state.step;
    // Leaving the range wraps by the overshoot. Example: with range 0..100, position 95 and step
    // 10, next is 105, which becomes 0 + 5 = 5. One wrap is applied per call.
    if (next < state.minimum)
        next = static_cast<long long>(state.maximum) - (state.minimum - next);
    else if (next > state.maximum)
        next = static_cast<long long>(state.minimum) + (next - state.maximum);
    return static_cast<int>(next);
}

QString barText(const State& state, const QString& windowText) {
    // An empty or inverted range shows only the window text.
    if (state.minimum >= state.maximum)
        return windowText;
    const double part = fraction(state) * 100.0;
    // The percentage rounds half up: 12.5 shows as "13%".
    if (state.showPercent)
        return windowText + QString::asprintf("%.0f%%", std::floor(part + 0.5));
    // Example: position 25 of 0..100 appends "[25 / 100] (25.000 %)".
    return windowText + QString::asprintf("[%d / %d] (%.3f %%)", state.position, state.maximum, part);
}

std::optional<Parts> barParts(const State& state, const QRect& client) {
    if (state.minimum >= state.maximum)
        return std::nullopt;
    const double part = fraction(state);
    const int left = client.left();
    const int top = client.top();
    const int width = client.width();
    const int height = client.height();
    const int right = left + width; // exclusive, as the edges below
    const int bottom = top + height;
    const auto span = [](int from, int to) { return to - from; };

    Parts parts;
    if (!state.vertical) {
        // A horizontal bar grows from the left, and reach is the exclusive right edge of the
        // filled part.
        const int reach = left + lengthFor(width, part);
        if (!state.marquee) {
            parts.bar = QRect(left, top, span(left, reach), height);
            // A background part follows only when reach stops short of the right edge.
            if (reach < right)
                parts.after = QRect(reach, top, span(reach, right), height);
            return parts;
        }
        // The marquee block is marqueeWidth percent of the client width, rounded; width 200 at 20
        // gives 40. The block ends at reach and is clipped to the client on both sides, with a
        // background part on each side only where space remains.
        const int block = (width * state.marqueeWidth + 50) / 100;
        int blockRight = reach;
        int blockLeft = blockRight - block;
        if (blockLeft > left)
            parts.before = QRect(left, top, span(left, blockLeft), height);
        else
            blockLeft = left;
        if (blockRight < right)
            parts.after = QRect(blockRight, top, span(blockRight, right), height);
        else
            blockRight = right;
        parts.bar = QRect(blockLeft, top, span(blockLeft, blockRight), height);
        return parts;
    }

    // Vertical bars fill upwards, so reach is measured down from the bottom and the background
    // part lies above the bar.
    const int reach = bottom - lengthFor(height, part);
    if (!state.marquee) {
        parts.bar = QRect(left, reach, width, span(reach, bottom));
        if (reach > top)
            parts.after = QRect(left, top, width, span(top, reach));
        return parts;
    }
    int blockTop = reach;
    // The vertical marquee block starts at reach and extends downward. The background below it is
    // "before" and the background above it is "after". Example: top 0, height 100, part 0.5 and
    // width 20 give a block from 50 to 70, before from 70 to 100, and after from 0 to 50.
    int blockBottom = blockTop + (height * state.marqueeWidth + 50) / 100;
    if (blockBottom < bottom)
        parts.before = QRect(left, blockBottom, width, span(blockBottom, bottom));
    else
        blockBottom = bottom;
    if (blockTop > top)
        parts.after = QRect(left, top, width, span(top, blockTop));
    else
        blockTop = top;
    parts.bar = QRect(left, blockTop, width, span(blockTop, blockBottom));
    return parts;
}

QPoint textOrigin(const State& state, const QRect& client, int cx, int cy) {
    const int left = client.left();
    const int top = client.top();
    const int width = client.width();
    const int height = client.height();
    if (!state.vertical) {
        // Text is centred by default. Left and right alignment leave margins of 2 and 3 pixels.
        int x = left + (width - cx) / 2;
        if (state.textAlign == AlignLeft)
            x = left + 2;
        else if (state.textAlign == AlignRight)
            x = left + width - cx - 3;
        return {x, top + (height - cy) / 2};
    }
    // Upward text starts at its bottom end. Centred, that end lies cx below the centred top; left
    // alignment puts it 3 pixels above the bottom, and right alignment puts it cx below top + 2.
    int y = top + (height - cx) / 2 + cx;
    if (state.textAlign == AlignLeft)
        y = top + height - 3;
    else if (state.textAlign == AlignRight)
        y = top + 2 + cx;
    return {left + (width - cy) / 2, y};
}

} // namespace textprogress
