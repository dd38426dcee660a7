#include "controls/draw_text.h"

#include <cmath>
#include <set>

#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

struct FontRecord {
    int height;
    int weight;
    const char* face;
};

void PrintTo(const FontRecord& record, std::ostream* out) {
    *out << record.face << " " << record.height << " weight " << record.weight;
}

int lineHeight(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).height();
}

// A positive height is the cell: the largest font whose line (ascent and descent) fits it, as
// the font is drawn, with the faces it falls back on.
class CellHeight : public testing::TestWithParam<FontRecord> {};

TEST_P(CellHeight, GivesTheLargestFontWhoseLineFitsTheCell) {
    const FontRecord& record = GetParam();
    const QFont font = makeFont(record.height, record.weight, QString::fromLatin1(record.face));
    const int pixels = font.pixelSize();
    EXPECT_LE(QFontMetrics(font).height(), record.height);
    EXPECT_GT(lineHeight(font, pixels + 1), record.height);
    // The cell holds the leading as well: the characters are smaller than the cell.
    EXPECT_LT(pixels, record.height);
    EXPECT_EQ(font.bold(), record.weight >= 700);
}

INSTANTIATE_TEST_SUITE_P(Table, CellHeight,
                         testing::Values(FontRecord{10, 700, "Arial"}, FontRecord{12, 700, "Arial"},
                                         FontRecord{14, 700, "Arial"}, FontRecord{16, 700, "Arial"},
                                         FontRecord{20, 400, "Arial"}, FontRecord{24, 700, "Arial"},
                                         FontRecord{40, 400, "Arial"}, FontRecord{12, 700, "Visitor TT2 BRK"},
                                         FontRecord{20, 700, "Visitor TT2 BRK"}));

// A negative height is the character height, the em: Qt's pixel size.
class CharacterHeight : public testing::TestWithParam<FontRecord> {};

TEST_P(CharacterHeight, IsThePixelSize) {
    const FontRecord& record = GetParam();
    const QFont font = makeFont(record.height, record.weight, QString::fromLatin1(record.face));
    EXPECT_EQ(font.pixelSize(), -record.height);
    // Its line is taller than the characters.
    EXPECT_GT(QFontMetrics(font).height(), -record.height);
}

INSTANTIATE_TEST_SUITE_P(Table, CharacterHeight,
                         testing::Values(FontRecord{-12, 700, "Arial"}, FontRecord{-16, 400, "Arial"},
                                         FontRecord{-20, 700, "Visitor TT2 BRK"}));

// The search for a cell's size starts where the cells measured before point and measures only
// the sizes around the answer, whichever side of it the guess lies.
struct SizeSearch {
    int cell;
    int guess;
    int answer;
    int mostMeasured;
};

void PrintTo(const SizeSearch& search, std::ostream* out) {
    *out << "cell " << search.cell << " from " << search.guess;
}

class CellSizeSearch : public testing::TestWithParam<SizeSearch> {};

TEST_P(CellSizeSearch, FindsTheLargestFittingSizeMeasuringOnlyNearIt) {
    const SizeSearch& search = GetParam();
    std::set<int> measured;
    // Liberation Sans's line: ascent 0.905 and descent 0.212 of the size, each rounded.
    const auto lineHeightAt = [&measured](int pixels) {
        measured.insert(pixels);
        return static_cast<int>(std::lround(0.905 * pixels) + std::lround(0.212 * pixels));
    };
    EXPECT_EQ(largestPixelSizeForCell(search.cell, search.guess, lineHeightAt), search.answer);
    EXPECT_LE(static_cast<int>(measured.size()), search.mostMeasured);
    for (const int pixels : measured)
        EXPECT_TRUE(pixels >= 1 && pixels <= search.cell) << pixels;
}

INSTANTIATE_TEST_SUITE_P(Table, CellSizeSearch,
                         testing::Values(SizeSearch{12, 12, 11, 2}, SizeSearch{16, 14, 14, 2},
                                         SizeSearch{20, 18, 18, 2}, SizeSearch{20, 15, 18, 5},
                                         SizeSearch{16, 16, 14, 3}, SizeSearch{20, 40, 18, 3},
                                         SizeSearch{40, 0, 35, 36}, SizeSearch{1, 1, 1, 1},
                                         SizeSearch{2, 2, 2, 1}));

TEST(FontHeight, ZeroKeepsTheDefaultSizeAndAskingTwiceGivesTheSameFont) {
    EXPECT_EQ(makeFont(0, 400, QStringLiteral("Arial")).pixelSize(),
              QFont(QStringLiteral("Arial")).pixelSize());
    EXPECT_EQ(makeFont(16, 700, QStringLiteral("Arial")), makeFont(16, 700, QStringLiteral("Arial")));
}

// "Arial" resolves to a face with Arial's advance widths (Liberation Sans where Arial is not
// installed): "When Pressed" in bold is 6.891 em wide in Arial, 96 pixels at 14 pixels.
TEST(FontFaces, ArialHasArialsAdvanceWidths) {
    const QFont font = makeFont(-14, 700, QStringLiteral("Arial"));
    EXPECT_NEAR(QFontMetrics(font).horizontalAdvance(QStringLiteral("When Pressed")), 6.891 * 14, 1.0);
}

// Korean texts, drawn in the Korean face the windows ask for, find a glyph for every character.
TEST(FontFaces, TheKoreanFaceDrawsHangul) {
    const QString text = QStringLiteral("업데이트 중입니다. 잠시만 기다리세요");
    QTextLayout layout(text, makeFont(14, 700, QStringLiteral("Visitor TT2 BRK")));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
            ++glyphs;
        }
    }
    EXPECT_EQ(glyphs, text.size());
}

// A text placed by a point before a control is set smaller until it ends before the control;
// one that fits keeps its size.
TEST(FontFittingWidth, TakesTheLargestSizeThatFits) {
    const QFont start = makeFont(20, 700, QStringLiteral("Arial"));
    const QString text = QStringLiteral("REACTION");
    const int width = QFontMetrics(start).horizontalAdvance(text);
    EXPECT_EQ(fontFittingWidth(start, text, width), start);
    const QFont smaller = fontFittingWidth(start, text, width - 10);
    EXPECT_LE(QFontMetrics(smaller).horizontalAdvance(text), width - 10);
    QFont oneLarger = smaller;
    oneLarger.setPixelSize(smaller.pixelSize() + 1);
    EXPECT_GT(QFontMetrics(oneLarger).horizontalAdvance(text), width - 10);
    // No room at all ends at the smallest size rather than at nothing.
    EXPECT_EQ(fontFittingWidth(start, text, 0).pixelSize(), 6);
}

} // namespace
