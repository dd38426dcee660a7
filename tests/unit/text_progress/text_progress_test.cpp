/*
 * Checks a progress bar that shows text. Pure layout functions in namespace textprogress compute
 * the text, stepping, clamping, part rectangles and text origin from a State. CTextProgressCtrl
 * takes numbered progress-bar messages and paints the result. The layout tests build States with
 * withRange, while the control tests send messages by number and grab a rendered image.
 */
#include "controls/ui/text_progress_ctrl.h"

#include <climits>
#include <set>

#include <QImage>
#include <gtest/gtest.h>

using namespace textprogress;

namespace {

// A default State with only the range and position set; all other fields keep their defaults, such
// as percent mode and horizontal.
State withRange(int minimum, int maximum, int position) {
    State state;
    state.minimum = minimum;
    state.maximum = maximum;
    state.position = position;
    return state;
}

struct TextCase {
    int minimum, maximum, position;
    const char* percent;
    const char* counting;
};

} // namespace

TEST(TextProgressLayout, TextsInBothModes) {
    // The percent text is (position - minimum) / (maximum - minimum), rounded, so 1 / 200 = 0.5
    // gives "1%". The counting text shows the raw position and maximum ([100 / 150]) but the same
    // offset ratio with three decimals.
    const TextCase cases[] = {
        {0, 100, 37, "37%", "[37 / 100] (37.000 %)"},
        {50, 150, 100, "50%", "[100 / 150] (50.000 %)"},
        {0, 200, 1, "1%", "[1 / 200] (0.500 %)"}, // half rounds up
        {0, 100, 0, "0%", "[0 / 100] (0.000 %)"},
    };
    for (const TextCase& c : cases) {
        State state = withRange(c.minimum, c.maximum, c.position);
        EXPECT_EQ(barText(state, {}), QString::fromLatin1(c.percent));
        state.showPercent = false;
        EXPECT_EQ(barText(state, {}), QString::fromLatin1(c.counting));
    }
    // The second argument is put in front of the text.
    EXPECT_EQ(barText(withRange(0, 100, 5), QStringLiteral("Copy ")), QStringLiteral("Copy 5%"));
}

TEST(TextProgressLayout, StepWrapsAndPositionIsClamped) {
    State state = withRange(0, 100, 95);
    // 95 plus one step leaves 0..100 and wraps to 5. With step -10, 3 gives -7, which wraps to 93.
    EXPECT_EQ(steppedPosition(state), 5);
    state.step = -10;
    state.position = 3;
    EXPECT_EQ(steppedPosition(state), 93);
    EXPECT_EQ(clampPosition(state, -4), 0);
    EXPECT_EQ(clampPosition(state, 101), 100);
    state.marquee = true; // the block may run past the end by its width
    // In marquee mode the upper bound is the maximum plus the block width: 100 + 20 = 120.
    EXPECT_EQ(upperBound(state), 120);
    EXPECT_EQ(clampPosition(state, 130), 120);
    state.showPercent = false;
    state.position = 120;
    // The text is not clamped: a position past the maximum reads 120 %.
    EXPECT_EQ(barText(state, {}), QStringLiteral("[120 / 100] (120.000 %)"));
}

TEST(TextProgressLayout, PartsOfTheClientArea) {
    const QRect client(0, 0, 200, 20);
    State state = withRange(0, 100, 25);
    // 25 of 100 over 200 pixels fills 50 pixels from the left; the rest is after, and nothing is
    // before.
    auto parts = barParts(state, client);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->bar, QRect(0, 0, 50, 20));
    EXPECT_FALSE(parts->before);
    EXPECT_EQ(parts->after, QRect(50, 0, 150, 20));

    state.marquee = true; // block of 40 ending at 50
    // The marquee block is 20 units, or 40 pixels, and ends at the position's 50 pixels, so before
    // covers 0 to 10.
    parts = barParts(state, client);
    EXPECT_EQ(parts->before, QRect(0, 0, 10, 20));
    EXPECT_EQ(parts->bar, QRect(10, 0, 40, 20));
    EXPECT_EQ(parts->after, QRect(50, 0, 150, 20));
    // At position 10 the block would start at -20 pixels, so it is cut to 0..20 and before
    // disappears.
    state.position = 10; // the block is cut at the left edge
    parts = barParts(state, client);
    EXPECT_FALSE(parts->before);
    EXPECT_EQ(parts->bar, QRect(0, 0, 20, 20));

    state = withRange(0, 100, 25);
    // Vertical bars fill from the bottom: 25 % of 200 is 50 pixels starting at y 150, and after is
    // the top part.
    state.vertical = true;
    parts = barParts(state, QRect(0, 0, 20, 200));
    EXPECT_EQ(parts->bar, QRect(0, 150, 20, 50));
    EXPECT_EQ(parts->after, QRect(0, 0, 20, 150));

    // Both an empty range and a reversed one yield no parts.
    EXPECT_FALSE(barParts(withRange(100, 100, 0), client)); // empty range draws nothing
    EXPECT_FALSE(barParts(withRange(100, 0, 0), client));
}

// The range messages leave the position where it was, and a range may span all of int:
// neither may overflow on the way to the text and the rectangles.
TEST(TextProgressLayout, ExtremeRangesAndPositionsStayDefined) {
    // A range of INT_MIN..INT_MAX is wider than int, yet the ends still read 100% and 0%. Position
    // INT_MAX in 0..1 gives INT_MAX × 100, which the text shows without wrapping.
    EXPECT_EQ(barText(withRange(INT_MIN, INT_MAX, INT_MAX), {}), QStringLiteral("100%"));
    EXPECT_EQ(barText(withRange(INT_MIN, INT_MAX, INT_MIN), {}), QStringLiteral("0%"));
    const State far = withRange(0, 1, INT_MAX);
    EXPECT_EQ(barText(far, {}), QStringLiteral("214748364700%"));
    const QRect client(0, 0, 200, 20);
    for (const bool vertical : {false, true}) {
        for (const bool marquee : {false, true}) {
            State state = far;
            state.vertical = vertical;
            state.marquee = marquee;
            for (const int position : {INT_MAX, INT_MIN}) {
                state.position = position;
                const auto parts = barParts(state, client);
                ASSERT_TRUE(parts);
                // For every mode, the bar's longer side stays within 4 × 201 pixels for a
                // 200-pixel client.
                EXPECT_LE(std::max(parts->bar.width(), parts->bar.height()), 4 * 201);
            }
        }
    }
}

TEST(TextProgressLayout, TextPlacement) {
    State state;
    const QRect client(0, 0, 200, 20);
    // Centred text starts at (200 - 40) / 2 = 80 and (20 - 10) / 2 = 5; text 300 wide starts at
    // -50. Left alignment starts at x 2, and right alignment ends at 197.
    EXPECT_EQ(textOrigin(state, client, 40, 10), QPoint(80, 5));
    EXPECT_EQ(textOrigin(state, client, 300, 10), QPoint(-50, 5)); // wider than the bar: still centred
    state.textAlign = AlignLeft;
    EXPECT_EQ(textOrigin(state, client, 40, 10), QPoint(2, 5));
    state.textAlign = AlignRight;
    EXPECT_EQ(textOrigin(state, client, 40, 10), QPoint(157, 5));
}

TEST(TextProgressCtrl, MessagesByNumber) {
    CTextProgressCtrl bar;
    // PBM_SETRANGE32 returns the previous range packed by packRange, which is 0..100 by default.
    // PBM_SETPOS returns the previous position, 0.
    EXPECT_EQ(bar.Message(PBM_SETRANGE32, 0, 100), static_cast<std::intptr_t>(packRange(0, 100)));
    EXPECT_EQ(bar.Message(PBM_SETPOS, 37, 0), 0);
    EXPECT_EQ(bar.Message(PBM_GETPOS, 0, 0), 37);
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("37%"));
    // The range leaves an out-of-range position until the next position.
    bar.Message(PBM_SETRANGE, 0, 50 | 60 << 16);
    EXPECT_EQ(bar.GetPos(), 37);
    bar.Message(PBM_SETPOS, 10, 0);
    EXPECT_EQ(bar.GetPos(), 50);
    // A nonzero wParam asks PBM_GETRANGE for the low end, and zero asks for the high end.
    EXPECT_EQ(bar.Message(PBM_GETRANGE, 1, 0), 50);
    EXPECT_EQ(bar.Message(PBM_GETRANGE, 0, 0), 60);
    // A structure named by lParam gets both ends, whichever end the result gives.
    PBRANGE range{-1, -1};
    EXPECT_EQ(bar.Message(PBM_GETRANGE, 0, reinterpret_cast<std::intptr_t>(&range)), 60);
    EXPECT_EQ(range.iLow, 50);
    EXPECT_EQ(range.iHigh, 60);

    // PBM_SETBARCOLOR returns the previous colour, CLR_DEFAULT at first, while the text colour
    // does not start as CLR_DEFAULT. PBM_SETSHOWPERCENT returns 1, and the text switches to
    // counting: (50 - 50) / (60 - 50) = 0 %.
    EXPECT_EQ(bar.Message(PBM_SETBARCOLOR, 0, 0x7F4E1F), static_cast<std::intptr_t>(CLR_DEFAULT));
    EXPECT_EQ(bar.Message(PBM_GETBARCOLOR, 0, 0), 0x7F4E1F);
    EXPECT_NE(bar.Message(PBM_GETTEXTCOLOR, 0, 0), static_cast<std::intptr_t>(CLR_DEFAULT));
    EXPECT_EQ(bar.Message(PBM_SETSHOWPERCENT, 0, 0), 1);
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("[50 / 60] (0.000 %)"));
    EXPECT_EQ(bar.Message(PBM_SETMARQUEEWIDTH, 30, 0), 30);
    EXPECT_EQ(bar.Message(PBM_SETTEXTALIGN, 2, 0), 1);
    // An unknown message returns 0.
    EXPECT_EQ(bar.Message(0x9999, 0, 0), 0);
}

// Paints a 200 × 20 bar at 50 %, so pixels 0 to 99 are bar and 100 to 199 background, with centred
// text of Ms that spans the edge. coloursIn collects the RGB values of a column range, ignoring
// alpha.
TEST(TextProgressCtrl, TextChangesColourWhereItCrossesTheBar) {
    CTextProgressCtrl bar;
    bar.resize(200, 20);
    bar.SetRange32(0, 100);
    bar.SetBarColor(RGB(0, 0, 255));
    bar.SetBkColor(RGB(0, 0, 0));
    bar.SetTextColor(RGB(255, 0, 0));
    bar.SetBarTextColor(RGB(0, 255, 0));
    bar.SetWindowText(QStringLiteral("MMMMMMMMMMMM "));
    bar.SetPos(50);
    const QImage image = bar.grab().toImage();
    const auto coloursIn = [&](int from, int to) {
        std::set<QRgb> seen;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                seen.insert(image.pixel(x, y) & 0xFFFFFF);
        return seen;
    };
    const auto onBar = coloursIn(0, 100);
    const auto onBackground = coloursIn(100, 200);
    EXPECT_TRUE(onBar.count(0x0000FF));
    EXPECT_TRUE(onBackground.count(0x000000));
    EXPECT_FALSE(onBackground.count(0x0000FF));
    // Solid text pixels: green over the bar, red over the background, never the reverse.
    EXPECT_TRUE(onBar.count(0x00FF00));
    EXPECT_FALSE(onBar.count(0xFF0000));
    EXPECT_TRUE(onBackground.count(0xFF0000));
    EXPECT_FALSE(onBackground.count(0x00FF00));
}
