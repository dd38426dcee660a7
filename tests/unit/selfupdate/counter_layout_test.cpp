/*
 * Checks the seven-segment counter drawing. metricsFor sizes a stroke from the height, layout
 * turns a text into cells with an x position, a segment mask and a dimmed flag, and segmentLines
 * turns a mask into strokes.
 */
#include "controls/static_counter_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(CounterLayout, MetricsFollowTheHeight) {
    // The second argument shortens the stroke: at height 32 the length is 11 without it and 8 with
    // it.
    const counter::Metrics plain = counter::metricsFor(32, false, 10);
    EXPECT_EQ(plain.thickness, 1);
    EXPECT_EQ(plain.length, 11);
    const counter::Metrics strip = counter::metricsFor(32, true, 10);
    EXPECT_EQ(strip.thickness, 1);
    EXPECT_EQ(strip.length, 8);
    // Even a height of 2 keeps a thickness and a length of at least one.
    const counter::Metrics tiny = counter::metricsFor(2, false, 10);
    EXPECT_EQ(tiny.thickness, 1);
    EXPECT_EQ(tiny.length, 1);
}

TEST(CounterLayout, ElapsedTimeTextGivesDigitColonAndPointCells) {
    const counter::Metrics metrics{1, 11}; // digit pitch 15
    const auto cells = counter::layout(QStringLiteral("00:00:03.412"), metrics);
    ASSERT_EQ(cells.size(), 12u);
    // Digits and the point step by 15; a colon sits 12 after the digit before it and 12 before the
    // next one.
    const int expectedX[] = {0, 15, 27, 39, 54, 66, 78, 93, 108, 123, 138, 153};
    const unsigned expectedMask[] = {0xFC, 0xFC, 0x101, 0xFC, 0xFC, 0x101,
                                     0xFC, 0xF2, 0x100, 0x66, 0x60, 0xDA};
    int digits = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].x, expectedX[i]) << i;
        EXPECT_EQ(cells[i].mask, expectedMask[i]) << i;
        // The dimmed eight goes behind digits and the point, not behind colons.
        EXPECT_EQ(cells[i].dimmed, cells[i].mask != counter::kMaskColon) << i;
        // Twelve cells minus two colons and one point leave nine digits.
        digits += cells[i].mask != counter::kMaskColon && cells[i].mask != counter::kMaskPoint;
    }
    EXPECT_EQ(digits, 9);
}

TEST(CounterLayout, UnknownCharactersKeepTheirCellAndPaddingFillsOnTheLeft) {
    const counter::Metrics metrics{1, 11};
    const auto letter = counter::layout(QStringLiteral("1x2"), metrics);
    ASSERT_EQ(letter.size(), 3u);
    // An unknown letter gets an empty mask but keeps its dimmed cell, so the next digit still
    // lands at 2 × 15 = 30.
    EXPECT_EQ(letter[1].mask, 0u);
    EXPECT_TRUE(letter[1].dimmed);
    EXPECT_EQ(letter[2].x, 30);

    // Padding to five cells adds four blank cells on the left, putting the 7 at 4 × 15 = 60.
    const auto padded = counter::layout(QStringLiteral("7"), metrics, 5);
    ASSERT_EQ(padded.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(padded[static_cast<std::size_t>(i)].mask, 0u);
    EXPECT_EQ(padded[4].mask, 0xE0u);
    EXPECT_EQ(padded[4].x, 60);
}

TEST(CounterLayout, SegmentStrokes) {
    const counter::Metrics metrics{2, 10};
    const auto eight = counter::segmentLines(counter::kMaskAll, 0, metrics);
    EXPECT_EQ(eight.size(), 7u);
    // With offset 5, length 10 and thickness 2, the first stroke starts at x 5 + 10 + 2, and the
    // second ends at y 2 × 10 + 3 × 2 = 26.
    const auto one = counter::segmentLines(0x60, 5, metrics); // b and c
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].x1, 5 + 10 + 2);
    EXPECT_EQ(one[0].y1, 4);
    EXPECT_EQ(one[1].y2, 2 * 10 + 3 * 2);
    // The colon mask draws two strokes and the point mask one.
    EXPECT_EQ(counter::segmentLines(counter::kMaskColon, 0, metrics).size(), 2u);
    EXPECT_EQ(counter::segmentLines(counter::kMaskPoint, 0, metrics).size(), 1u);
}

} // namespace
