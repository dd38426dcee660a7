/*
 * Lays out the honeycomb once from the row tables into a static array of 144 cells. HexagonImages
 * rasterises each cell's span mask into colour and mask buffers, and lookups map a pixel back to a
 * cell through its colour. Keyboard moves step by index or probe a neighbour pixel. Selection
 * outlines are expanded from run tables into pixel lists. Tooltip text is formatted from a
 * colour's channels.
 */
#include "controls/xcolor_hexagon_cells.h"

#include "controls/rgb_to_hsl240.h"
#include "platform/virtual_keys.h"

#include <cstdio>

namespace hexagon {

// Listed in row order to match kRowCounts: 7+8+…+13+…+7 gives 127. Index 63, which is row 6,
// column 6, equals kWhite, the large white cell's colour.
const std::array<COLORREF, kHoneycombCells> kHoneycombColours = {
    // row 0
    0x663300,
    0x996633,
    0xCC6633,
    0x993300,
    0x990000,
    0xCC0000,
    0x660000,
    // row 1
    0x666600,
    0x996600,
    0xCC9900,
    0xCC6600,
    0xCC3300,
    0xFF0000,
    0xFF3333,
    0x993333,
    // row 2
    0x808000,
    0x999900,
    0xCCCC33,
    0xFFCC00,
    0xFF9900,
    0xFF6600,
    0xFF6633,
    0xCC3333,
    0x996666,
    // row 3
    0x669933,
    0x99CC00,
    0xCCFF00,
    0xFFFF00,
    0xFFCC33,
    0xFF9933,
    0xFF9966,
    0xFF6666,
    0xFF0066,
    0xCC0066,
    // row 4
    0x339933,
    0x66CC00,
    0x99FF00,
    0xCCFF66,
    0xFFFF66,
    0xFFCC66,
    0xFFCC99,
    0xFF9999,
    0xFF6699,
    0xFF3399,
    0xFF0099,
    // row 5
    0x006600,
    0x00CC00,
    0x00FF00,
    0x99FF66,
    0xCCFF99,
    0xFFFFCC,
    0xFFECCC,
    0xFFCCCC,
    0xFF99CC,
    0xFF66CC,
    0xFF00CC,
    0xCC0099,
    // row 6
    0x003300,
    0x008000,
    0x33CC33,
    0x66FF66,
    0x99FF99,
    0xCCFFCC,
    0xFFFFFF,
    0xFFCCFF,
    0xFF99FF,
    0xFF66FF,
    0xFF00FF,
    0xCC00CC,
    0x660066,
    // row 7
    0x006633,
    0x009900,
    0x33FF66,
    0x66FF99,
    0x99FFCC,
    0xCCFFFF,
    0xCCCCFF,
    0xCC99FF,
    0xCC66FF,
    0xCC33FF,
    0x9900CC,
    0x800080,
    // row 8
    0x003333,
    0x009966,
    0x33FF99,
    0x66FFCC,
    0x99FFFF,
    0x99CCFF,
    0x9999FF,
    0x9966FF,
    0x9933FF,
    0x9933CC,
    0x990099,
    // row 9
    0x336666,
    0x00CC99,
    0x33FFCC,
    0x66FFFF,
    0x66CCFF,
    0x6699FF,
    0x807CFF,
    0x6600FF,
    0x9300D6,
    0x663399,
    // row 10
    0x008080,
    0x00CCCC,
    0x00FFFF,
    0x00CCFF,
    0x3399FF,
    0x0066FF,
    0x5050FF,
    0x6600CC,
    0x330066,
    // row 11
    0x336699,
    0x009999,
    0x0099FF,
    0x0066CC,
    0x0033FF,
    0x0000FF,
    0x0000CC,
    0x330099,
    // row 12
    0x003366,
    0x006699,
    0x0033CC,
    0x003399,
    0x000099,
    0x000080,
    0x2100A5,
};

// Holds the 15 cells between the two large cells; BuildCells reads index 128 onward as
// kBottomColours[index - 128].
const std::array<COLORREF, kCellCount - kHoneycombCells - 2> kBottomColours = {
    0x0000FA, 0x0000BA, 0x00007A, 0x00003A, 0x00FA00, 0x00BA00, 0x007A00, 0x003A00,
    0xFA0000, 0xBA0000, 0x7A0000, 0x3A0000, 0xBABABA, 0x7A7A7A, 0x3A3A3A,
};

namespace {

// Each row toward the middle starts 7 pixels (half a pitch) further left, so neighbouring rows
// interleave. Rows are 12 pixels apart, while a small cell is 15 tall, so the tapered tips of
// neighbouring rows fit into each other.
constexpr int kRowCounts[13] = {7, 8, 9, 10, 11, 12, 13, 12, 11, 10, 9, 8, 7};
constexpr int kRowOffsets[13] = {42, 35, 28, 21, 14, 7, 0, 7, 14, 21, 28, 35, 42};
constexpr int kCellPitch = 14;

// Both ends are inclusive: {6, 8} covers 3 columns.
struct Span {
    int first;
    int last;
};

// Columns covered in each row of the two cell shapes.
constexpr Span kSmallMask[kSmallHeight] = {{6, 8},  {4, 10}, {2, 12}, {0, 13}, {0, 13},
                                           {0, 13}, {0, 13}, {0, 13}, {0, 13}, {0, 13},
                                           {0, 13}, {0, 13}, {2, 12}, {4, 10}, {6, 8}};
constexpr Span kLargeMask[kLargeHeight] = {
    {13, 15}, {11, 17}, {9, 19}, {7, 20}, {6, 22}, {4, 24}, {2, 26}, {0, 27},  {0, 27}, {0, 27}, {0, 27},
    {0, 27},  {0, 27},  {0, 27}, {0, 27}, {0, 27}, {0, 27}, {0, 27}, {0, 27},  {0, 27}, {0, 27}, {0, 27},
    {0, 27},  {0, 27},  {2, 26}, {4, 24}, {6, 22}, {7, 20}, {9, 19}, {11, 17}, {13, 15}};

// Traces: cell 0 lands at (42+3, 3) = (45, 3); centre white 63 (row 6, column 6) at (3+84, 3+72) =
// (87, 75). The large white cell spans y 171..201 and the large black cell spans x 157..184, both
// inside 187×205.
std::array<HexagonCell, kCellCount> BuildCells() {
    std::array<HexagonCell, kCellCount> cells{};
    int index = 0;
    for (int row = 0; row < 13; ++row) {
        for (int column = 0; column < kRowCounts[row]; ++column, ++index)
            cells[index] = {index, kRowOffsets[row] + 3 + column * kCellPitch, 3 + 12 * row,
                            kHoneycombColours[index], false};
    }
    cells[kLargeWhiteIndex] = {kLargeWhiteIndex, 3, 171, kWhite, true};
    // 128 plus the 8 and 7 bottom cells gives 143, so the index ends on kLargeBlackIndex.
    index = kLargeWhiteIndex + 1;
    for (int column = 0; column < 8; ++column, ++index)
        cells[index] = {index, 36 + column * kCellPitch, 175, kBottomColours[index - 128], false};
    for (int column = 0; column < 7; ++column, ++index)
        cells[index] = {index, 43 + column * kCellPitch, 187, kBottomColours[index - 128], false};
    cells[kLargeBlackIndex] = {kLargeBlackIndex, 157, 171, kBlack, true};
    return cells;
}

// One outline row: runs of pens, each over the columns first..last.
struct Run {
    int first;
    int last;
    OutlinePen pen;
};
using OutlineRow = std::vector<Run>;

// Single letters match the pen codes in the header, so the run tables read compactly.
constexpr OutlinePen A = OutlinePen::Frame;
constexpr OutlinePen B = OutlinePen::Window;
constexpr OutlinePen C = OutlinePen::Shadow;

// The top half and the middle rows; the bottom half mirrors the top.
std::vector<OutlineRow> SmallOutline() {
    // Some rows leave middle columns without runs (row 4 skips 8..10), so the cell's own colour
    // stays visible inside the outline.
    const std::vector<OutlineRow> top = {
        {{7, 11, A}},
        {{5, 6, A}, {7, 11, B}, {12, 13, A}},
        {{3, 4, A}, {5, 13, B}, {14, 15, A}},
        {{1, 2, A}, {3, 7, B}, {8, 10, C}, {11, 15, B}, {16, 17, A}},
        {{0, 0, A}, {1, 5, B}, {6, 7, C}, {11, 12, C}, {13, 17, B}, {18, 18, A}},
        {{0, 0, A}, {1, 3, B}, {4, 5, C}, {13, 14, C}, {15, 17, B}, {18, 18, A}},
    };
    const OutlineRow middle = {{0, 0, A}, {1, 2, B}, {3, 3, C}, {15, 15, C}, {16, 17, B}, {18, 18, A}};
    std::vector<OutlineRow> rows = top;
    for (int row = 6; row <= 12; ++row)
        rows.push_back(middle);
    for (int row = 5; row >= 0; --row)
        rows.push_back(top[row]);
    return rows; // 19 rows
}

std::vector<OutlineRow> LargeOutline() {
    const std::vector<OutlineRow> top = {
        {{14, 18, A}},
        {{12, 13, A}, {14, 18, B}, {19, 20, A}},
        {{10, 11, A}, {12, 20, B}, {21, 22, A}},
        {{8, 9, A}, {10, 14, B}, {15, 17, C}, {18, 22, B}, {23, 24, A}},
        {{6, 7, A}, {8, 12, B}, {13, 14, C}, {18, 19, C}, {20, 24, B}, {25, 26, A}},
        {{4, 5, A}, {6, 10, B}, {11, 12, C}, {20, 21, C}, {22, 26, B}, {27, 28, A}},
        {{2, 3, A}, {4, 8, B}, {9, 10, C}, {22, 23, C}, {24, 28, B}, {29, 30, A}},
        {{1, 1, A}, {2, 6, B}, {7, 8, C}, {24, 25, C}, {26, 30, B}, {31, 31, A}},
        {{0, 0, A}, {1, 4, B}, {5, 5, C}, {27, 27, C}, {28, 31, B}, {32, 32, A}},
    };
    const OutlineRow middle = {{0, 0, A}, {1, 3, B}, {4, 4, C}, {28, 28, C}, {29, 31, B}, {32, 32, A}};
    std::vector<OutlineRow> rows = top;
    for (int row = 9; row <= 23; ++row)
        rows.push_back(middle);
    for (int row = 8; row >= 0; --row)
        rows.push_back(top[row]);
    return rows; // 33 rows
}

// Example: cell 0 at (45, 3) puts the outline corner at (43, 1), and top run 7..11 becomes pixels
// x 50..54 at y 1.
void AppendOutline(std::vector<OutlinePixel>& pixels, const std::vector<OutlineRow>& rows, int cellX,
                   int cellY) {
    // The outline's corner is 2 pixels left of and above the cell's.
    const int left = cellX - 2;
    const int top = cellY - 2;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        for (const Run& run : rows[row]) {
            for (int column = run.first; column <= run.last; ++column)
                pixels.push_back({left + column, top + row, run.pen});
        }
    }
}

} // namespace

const std::array<HexagonCell, kCellCount>& Cells() {
    // Built on the first call only, and C++ guarantees a single initialisation, so cell pointers
    // stay valid for the whole program.
    static const std::array<HexagonCell, kCellCount> cells = BuildCells();
    return cells;
}

// Negative sizes become 0. Buffers start zeroed, so every mask pixel starts clear. Cells are drawn
// in index order, so a pixel keeps the colour of the last cell that covers it.
HexagonImages::HexagonImages(int width, int height)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_colour(static_cast<std::size_t>(m_width) * m_height, 0),
      m_mask(static_cast<std::size_t>(m_width) * m_height, 0) {
    for (const HexagonCell& cell : Cells())
        DrawCell(cell);
}

void HexagonImages::DrawCell(const HexagonCell& cell) {
    // Rows and columns outside the image are skipped, so a smaller control simply loses the parts
    // of cells beyond its edges.
    const Span* mask = cell.large ? kLargeMask : kSmallMask;
    const int rows = cell.large ? kLargeHeight : kSmallHeight;
    for (int row = 0; row < rows; ++row) {
        const int y = cell.y + row;
        if (y < 0 || y >= m_height)
            continue;
        for (int column = mask[row].first; column <= mask[row].last; ++column) {
            const int x = cell.x + column;
            if (x < 0 || x >= m_width)
                continue;
            const std::size_t at = static_cast<std::size_t>(y) * m_width + x;
            m_colour[at] = cell.colour;
            m_mask[at] = 1;
        }
    }
}

bool HexagonImages::MaskAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return m_mask[static_cast<std::size_t>(y) * m_width + x] != 0;
}

std::optional<COLORREF> HexagonImages::ColourAt(int x, int y) const {
    if (!MaskAt(x, y))
        return std::nullopt;
    return m_colour[static_cast<std::size_t>(y) * m_width + x];
}

// A linear scan of the static table: kWhite finds centre cell 63 before 127, and any repeated
// colour resolves to its lowest index.
const HexagonCell* HexagonImages::FindCellByColor(COLORREF colour) {
    for (const HexagonCell& cell : Cells()) {
        if (cell.colour == colour)
            return &cell;
    }
    return nullptr;
}

const HexagonCell* HexagonImages::CellAtPoint(int x, int y) const {
    const std::optional<COLORREF> colour = ColourAt(x, y);
    if (!colour)
        return nullptr;
    // White is resolved by height: any white pixel at y ≥ 171 belongs to cell 127. Example: (10,
    // 180) gives 127, and (90, 80) gives 63.
    if (*colour == kWhite)
        return y >= Cells()[kLargeWhiteIndex].y ? &Cells()[kLargeWhiteIndex] : &Cells()[kCentreWhiteIndex];
    return FindCellByColor(*colour);
}

const HexagonCell* HexagonImages::CellForKey(std::uint8_t virtualKey, const HexagonCell* selected) const {
    const auto& cells = Cells();
    const auto next = [&]() -> const HexagonCell* {
        if (selected == nullptr)
            return &cells[0];
        return selected->index + 1 < kCellCount ? &cells[selected->index + 1] : nullptr;
    };
    const auto previous = [&]() -> const HexagonCell* {
        if (selected == nullptr)
            return &cells[0];
        return selected->index > 0 ? &cells[selected->index - 1] : nullptr;
    };
    // Right and Left step by index; Home and End jump to the first and last cells. Large cells, or
    // no selection, treat Down and Up like Right and Left.
    switch (virtualKey) {
    case VK_RIGHT:
        return next();
    case VK_LEFT:
        return previous();
    case VK_HOME:
        return &cells[0];
    case VK_END:
        return &cells[kLargeBlackIndex];
    case VK_DOWN:
    case VK_UP: {
        const bool down = virtualKey == VK_DOWN;
        if (selected == nullptr || selected->large)
            return down ? next() : previous();
        // The neighbour below and to the right, or above and to the left.
        const HexagonCell* neighbour = down ? CellAtPoint(selected->x + 14, selected->y + 16)
                                            : CellAtPoint(selected->x, selected->y - 2);
        if (neighbour != nullptr)
            return neighbour;
        // No cell is at the probe (a gap or outside the image), so the move falls back to index
        // order.
        return down ? next() : previous();
    }
    default:
        return nullptr;
    }
}

std::vector<OutlinePixel> SelectionOutline(const HexagonCell& selected) {
    std::vector<OutlinePixel> pixels;
    const auto& cells = Cells();
    if (selected.large) {
        AppendOutline(pixels, LargeOutline(), selected.x, selected.y);
    } else if (selected.index == kCentreWhiteIndex) {
        // Both cells with kWhite are outlined, together with the centre one.
        const HexagonCell& largeWhite = cells[kLargeWhiteIndex];
        AppendOutline(pixels, LargeOutline(), largeWhite.x, largeWhite.y);
        AppendOutline(pixels, SmallOutline(), selected.x, selected.y);
    } else {
        AppendOutline(pixels, SmallOutline(), selected.x, selected.y);
    }
    return pixels;
}

std::string ToolTipText(int format, COLORREF colour) {
    if (format == 0)
        return {};
    // The Get*Value macros take red from the lowest byte. Tracing 0x123456: format 2 gives
    // "#563412" and format 3 gives "123456", the value's own hex digits.
    const int red = GetRValue(colour);
    const int green = GetGValue(colour);
    const int blue = GetBValue(colour);
    char text[80] = {};
    switch (format) {
    case 2:
        std::snprintf(text, sizeof text, "#%02X%02X%02X", red, green, blue);
        break;
    case 3:
        std::snprintf(text, sizeof text, "%02X%02X%02X", blue, green, red);
        break;
    case 4: {
        double hue = 0;
        double saturation = 0;
        double luminance = 0;
        RgbToHsl240(colour, hue, saturation, luminance);
        // Rounds half up and keeps the low 8 bits, so 239.6 becomes 240 and the 0..240 scale
        // passes through unchanged.
        const auto scale = [](double value) { return static_cast<int>(value + 0.5) & 0xFF; };
        std::snprintf(text, sizeof text, "HSL(%d,%d,%d)", scale(hue), scale(saturation), scale(luminance));
        break;
    }
    default:
        std::snprintf(text, sizeof text, "RGB(%d,%d,%d)", red, green, blue);
        break;
    }
    return text;
}

} // namespace hexagon
