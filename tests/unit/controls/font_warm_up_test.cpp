#include "controls/draw_text.h"
#include "controls/font_warm_up.h"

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

// The first window's cells, known once the devices are found, are measured by the warm-up
// under way; with none under way, asking does nothing and makeFont measures when asked.
TEST(FontWarmUp, MeasuresTheCellsAskedForSoon) {
    constexpr FontCell kAskedDuringWarmUp{33, 700, "Arial"};
    constexpr FontCell kAskedWithoutWarmUp{35, 700, "Arial"};
    ASSERT_FALSE(fontCellKnown(kAskedDuringWarmUp));
    {
        FontWarmUp fonts;
        measureFontCellSoon(kAskedDuringWarmUp);
        fonts.ApplicationReady();
    }
    EXPECT_TRUE(fontCellKnown(kAskedDuringWarmUp));
    EXPECT_EQ(makeFont(kAskedDuringWarmUp).pixelSize(),
              makeFont(33, 700, QStringLiteral("Arial")).pixelSize());

    measureFontCellSoon(kAskedWithoutWarmUp);
    EXPECT_FALSE(fontCellKnown(kAskedWithoutWarmUp));
}

} // namespace
