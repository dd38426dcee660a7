#include "controls/draw_text.h"

#include <QFontMetrics>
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

// A positive height is the cell: the largest font whose line (ascent and descent) fits it.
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
                         testing::Values(FontRecord{12, 700, "Arial"}, FontRecord{16, 700, "Arial"},
                                         FontRecord{20, 400, "Arial"}, FontRecord{24, 700, "Arial"},
                                         FontRecord{40, 400, "Arial"},
                                         FontRecord{12, 700, "Visitor TT2 BRK"}));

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

TEST(FontHeight, ZeroKeepsTheDefaultSizeAndAskingTwiceGivesTheSameFont) {
    EXPECT_EQ(makeFont(0, 400, QStringLiteral("Arial")).pixelSize(),
              QFont(QStringLiteral("Arial")).pixelSize());
    EXPECT_EQ(makeFont(16, 700, QStringLiteral("Arial")), makeFont(16, 700, QStringLiteral("Arial")));
}

} // namespace
