#include "controls/draw_text.h"
#include "controls/font_warm_up.h"

#include <array>

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// A start that ends before the application stands (a second copy, a switch that shows
// nothing) must not wait on the fonts.
TEST(FontWarmUp, EndsWhenTheApplicationIsNeverToldReady) {
    { const FontWarmUp fonts; }
    SUCCEED();
}

// The window measuring its texts while the fonts are read gets what it would get alone.
TEST(FontWarmUp, TextsMeasuredMeanwhileGetTheSizesTheyGetAlone) {
    std::vector<int> meanwhile;
    {
        FontWarmUp fonts;
        fonts.ApplicationReady();
        fonts.ApplicationReady(); // told twice: nothing more
        for (const int cell : {12, 16, 20})
            meanwhile.push_back(makeFont(cell, 700, QStringLiteral("Arial")).pixelSize());
    }
    std::vector<int> after;
    for (const int cell : {12, 16, 20}) {
        const QFont font = makeFont(cell, 700, QStringLiteral("Arial"));
        after.push_back(font.pixelSize());
        EXPECT_LE(QFontMetrics(font).height(), cell);
    }
    EXPECT_EQ(meanwhile, after);
}

// The first window's cells, known once the devices are found, are measured by the warm-up under
// way; told again, or with no warm-up under way, nothing is measured ahead.
TEST(FontWarmUp, MeasuresTheFirstWindowsCells) {
    constexpr std::array<FontCell, 2> kToldDuringWarmUp{FontCell{33, 700, "Arial"},
                                                        FontCell{31, 400, "Arial"}};
    constexpr std::array<FontCell, 1> kToldAgain{FontCell{37, 700, "Arial"}};
    constexpr std::array<FontCell, 1> kToldWithoutWarmUp{FontCell{35, 700, "Arial"}};
    {
        FontWarmUp fonts;
        firstWindowFontCellsKnown(kToldDuringWarmUp);
        firstWindowFontCellsKnown(kToldAgain);
        fonts.ApplicationReady();
    }
    for (const FontCell& cell : kToldDuringWarmUp)
        EXPECT_TRUE(fontCellKnown(cell)) << cell.height;
    EXPECT_FALSE(fontCellKnown(kToldAgain[0]));
    EXPECT_EQ(makeFont(kToldDuringWarmUp[0]).pixelSize(),
              makeFont(33, 700, QStringLiteral("Arial")).pixelSize());

    firstWindowFontCellsKnown(kToldWithoutWarmUp);
    EXPECT_FALSE(fontCellKnown(kToldWithoutWarmUp[0]));
}

} // namespace
