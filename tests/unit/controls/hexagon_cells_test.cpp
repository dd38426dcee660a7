#include "controls/xcolor_hexagon_cells.h"
#include "platform/virtual_keys.h"

#include <set>

#include <gtest/gtest.h>

namespace {

using hexagon::Cells;
using hexagon::HexagonCell;
using hexagon::HexagonImages;

// A point well inside a cell: the middle of its shape.
std::pair<int, int> centre(const HexagonCell& cell) {
    return cell.large ? std::pair{cell.x + 14, cell.y + 15} : std::pair{cell.x + 7, cell.y + 7};
}

TEST(HexagonCells, LayoutRowsAndColours) {
    const auto& cells = Cells();
    for (int i = 0; i < hexagon::kCellCount; ++i)
        EXPECT_EQ(cells[i].index, i);
    // First and last honeycomb cells, the middle row, the bottom rows and the large cells.
    EXPECT_EQ(cells[0].x, 45);
    EXPECT_EQ(cells[0].y, 3);
    EXPECT_EQ(cells[0].colour, 0x663300u);
    EXPECT_EQ(cells[57].x, 3); // row 6 starts at offset 0
    EXPECT_EQ(cells[57].y, 75);
    EXPECT_EQ(cells[63].x, 87);
    EXPECT_EQ(cells[63].colour, hexagon::kWhite);
    EXPECT_EQ(cells[126].y, 147);
    EXPECT_EQ(cells[126].colour, 0x2100A5u);
    EXPECT_EQ(cells[128].x, 36);
    EXPECT_EQ(cells[128].y, 175);
    EXPECT_EQ(cells[136].x, 43);
    EXPECT_EQ(cells[136].y, 187);
    EXPECT_EQ(cells[142].colour, 0x3A3A3Au);
    EXPECT_TRUE(cells[127].large);
    EXPECT_EQ(cells[127].colour, hexagon::kWhite);
    EXPECT_TRUE(cells[143].large);
    EXPECT_EQ(cells[143].colour, hexagon::kBlack);
    // Apart from the two whites every colour occurs once.
    std::set<COLORREF> colours;
    for (const HexagonCell& cell : cells)
        colours.insert(cell.colour);
    EXPECT_EQ(colours.size(), static_cast<std::size_t>(hexagon::kCellCount - 1));
}

TEST(HexagonCells, EveryCellCentreFindsItsCell) {
    const HexagonImages images;
    for (const HexagonCell& cell : Cells()) {
        const auto [x, y] = centre(cell);
        const HexagonCell* found = images.CellAtPoint(x, y);
        ASSERT_NE(found, nullptr) << cell.index;
        EXPECT_EQ(found->index, cell.index);
        EXPECT_EQ(images.ColourAt(x, y), cell.colour);
    }
}

TEST(HexagonCells, GapsAndOutsideFindNothing) {
    const HexagonImages images;
    // Corner of the first cell's box, between two rows, left of the top row, outside.
    for (const auto& [x, y] : {std::pair{45, 3}, std::pair{0, 0}, std::pair{20, 10}, std::pair{100, 166},
                               std::pair{-1, 50}, std::pair{187, 50}, std::pair{50, 205}}) {
        EXPECT_EQ(images.CellAtPoint(x, y), nullptr) << x << "," << y;
        EXPECT_FALSE(images.MaskAt(x, y)) << x << "," << y;
    }
}

TEST(HexagonCells, ColourLookupFindsTheFirstCell) {
    EXPECT_EQ(HexagonImages::FindCellByColor(hexagon::kWhite)->index, 63);
    EXPECT_EQ(HexagonImages::FindCellByColor(hexagon::kBlack)->index, 143);
    EXPECT_EQ(HexagonImages::FindCellByColor(0x00FF00)->index, 47);
    EXPECT_EQ(HexagonImages::FindCellByColor(0x123456), nullptr);
}

struct KeyCase {
    int from; // -1: nothing selected
    std::uint8_t key;
    int to; // -1: nowhere
};

class HexagonKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HexagonKeys, MoveTheSelection) {
    const HexagonImages images;
    const KeyCase& c = GetParam();
    const HexagonCell* from = c.from < 0 ? nullptr : &Cells()[c.from];
    const HexagonCell* to = images.CellForKey(c.key, from);
    EXPECT_EQ(to == nullptr ? -1 : to->index, c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, HexagonKeys,
    ::testing::Values(KeyCase{-1, VK_RIGHT, 0}, KeyCase{-1, VK_UP, 0}, KeyCase{5, VK_RIGHT, 6},
                      KeyCase{5, VK_LEFT, 4}, KeyCase{0, VK_LEFT, -1}, KeyCase{143, VK_RIGHT, -1},
                      KeyCase{70, VK_HOME, 0}, KeyCase{10, VK_END, 143},
                      // Below and to the right, above and to the left.
                      KeyCase{0, VK_DOWN, 8}, KeyCase{8, VK_UP, 0}, KeyCase{50, VK_DOWN, 63},
                      // The bottom honeycomb row looks into the gap above the bottom rows.
                      KeyCase{120, VK_DOWN, 121}, KeyCase{126, VK_DOWN, 127},
                      // The top row looks above the control.
                      KeyCase{3, VK_UP, 2},
                      // The large cells step by index.
                      KeyCase{127, VK_DOWN, 128}, KeyCase{143, VK_UP, 142}, KeyCase{0, VK_TAB, -1}));

TEST(HexagonOutline, CentreWhiteOutlinesBothWhiteCells) {
    const auto& cells = Cells();
    const auto small = hexagon::SelectionOutline(cells[10]);
    const auto large = hexagon::SelectionOutline(cells[143]);
    const auto both = hexagon::SelectionOutline(cells[63]);
    EXPECT_EQ(both.size(), small.size() + large.size());
    // The small outline starts 2 pixels left of and above the cell, 7 columns in.
    EXPECT_EQ(small.front().x, cells[10].x - 2 + 7);
    EXPECT_EQ(small.front().y, cells[10].y - 2);
    EXPECT_EQ(small.back().y, cells[10].y - 2 + 18);
    EXPECT_EQ(large.back().y, cells[143].y - 2 + 32);
    bool aroundLargeWhite = false;
    for (const auto& pixel : both)
        aroundLargeWhite |= pixel.y > cells[127].y && pixel.x < cells[127].x + 28;
    EXPECT_TRUE(aroundLargeWhite);
}

TEST(HexagonToolTip, Formats) {
    const COLORREF orange = RGB(0xFF, 0x99, 0x33);
    EXPECT_EQ(hexagon::ToolTipText(0, orange), "");
    EXPECT_EQ(hexagon::ToolTipText(1, orange), "RGB(255,153,51)");
    EXPECT_EQ(hexagon::ToolTipText(2, orange), "#FF9933");
    EXPECT_EQ(hexagon::ToolTipText(3, orange), "3399FF");
    EXPECT_EQ(hexagon::ToolTipText(4, orange), "HSL(20,240,144)");
    EXPECT_EQ(hexagon::ToolTipText(9, orange), "RGB(255,153,51)");
}

} // namespace
