#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The colour picker's honeycomb without a window: where each of the 144 cells lies, the
// colour and mask images the cells are drawn into, which cell a pixel belongs to, the
// keyboard moves and the selection outlines.
namespace hexagon {

inline constexpr int kCellCount = 144;
inline constexpr int kHoneycombCells = 127;
inline constexpr int kCentreWhiteIndex = 63;
inline constexpr int kLargeWhiteIndex = 127;
inline constexpr int kLargeBlackIndex = 143;
inline constexpr COLORREF kWhite = 0xFFFFFF;
inline constexpr COLORREF kBlack = 0x000000;
// The size the pages give the control; every cell fits in it.
inline constexpr int kDefaultWidth = 187;
inline constexpr int kDefaultHeight = 205;

inline constexpr int kSmallWidth = 14;
inline constexpr int kSmallHeight = 15;
inline constexpr int kLargeWidth = 28;
inline constexpr int kLargeHeight = 31;

struct HexagonCell {
    int index = 0;
    int x = 0; // top-left corner in the control
    int y = 0;
    COLORREF colour = 0;
    bool large = false;
};

// The 144 cells in index order.
const std::array<HexagonCell, kCellCount>& Cells();

// The colour of each honeycomb cell and of each bottom-row cell, in index order.
extern const std::array<COLORREF, kHoneycombCells> kHoneycombColours;
extern const std::array<COLORREF, kCellCount - kHoneycombCells - 2> kBottomColours;

// Outline pixel codes: A the frame (focus colour), B the window colour, C the shadow.
enum class OutlinePen : std::uint8_t { Frame, Window, Shadow };
struct OutlinePixel {
    int x = 0;
    int y = 0;
    OutlinePen pen = OutlinePen::Frame;
};

// Cells drawn into a colour image and a mask image of the control's size. A pixel outside
// every cell has no colour (the background shows there) and a clear mask.
class HexagonImages {
public:
    HexagonImages(int width = kDefaultWidth, int height = kDefaultHeight);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Whether a cell covers the pixel; false outside the image.
    bool MaskAt(int x, int y) const;
    // The cell colour at the pixel, or nothing where no cell lies.
    std::optional<COLORREF> ColourAt(int x, int y) const;

    // The first cell of that colour in index order.
    static const HexagonCell* FindCellByColor(COLORREF colour);
    // The cell that the pixel shows: white is the large white cell from its top down, the
    // centre white cell above; nothing on a gap or outside.
    const HexagonCell* CellAtPoint(int x, int y) const;

    // The cell a key moves to from the selected one (none selected: the first cell);
    // nullptr for a key that moves nothing or when there is nowhere to go.
    const HexagonCell* CellForKey(std::uint8_t virtualKey, const HexagonCell* selected) const;

private:
    void DrawCell(const HexagonCell& cell);

    int m_width;
    int m_height;
    std::vector<COLORREF> m_colour;
    std::vector<std::uint8_t> m_mask;
};

// The outline pixels that show the selection of a cell, in control coordinates. The centre
// white cell is shown with both white cells outlined.
std::vector<OutlinePixel> SelectionOutline(const HexagonCell& selected);

// Tooltip text of a colour: 1 "RGB(r,g,b)", 2 "#RRGGBB", 3 "BBGGRR", 4 "HSL(h,s,l)" on
// the 240 scale; any other non-zero format the RGB form; 0 no text.
std::string ToolTipText(int format, COLORREF colour);

} // namespace hexagon
