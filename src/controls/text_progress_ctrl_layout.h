#pragma once

#include "platform/win_types.h"

#include <optional>

#include <QPoint>
#include <QRect>
#include <QString>

// The state and geometry of the text progress bar, apart from the widget so that range,
// stepping, marquee bounds, texts and the split of the bar can be checked without painting.
namespace textprogress {

// The standard progress-bar messages and the bar's own, by their numbers.
inline constexpr UINT PBM_SETRANGE = 0x401;
inline constexpr UINT PBM_SETPOS = 0x402;
inline constexpr UINT PBM_DELTAPOS = 0x403;
inline constexpr UINT PBM_SETSTEP = 0x404;
inline constexpr UINT PBM_STEPIT = 0x405;
inline constexpr UINT PBM_SETRANGE32 = 0x406;
inline constexpr UINT PBM_GETRANGE = 0x407;
inline constexpr UINT PBM_GETPOS = 0x408;
inline constexpr UINT PBM_SETBARCOLOR = 0x409;
inline constexpr UINT PBM_SETMARQUEE = 0x40A;
inline constexpr UINT PBM_GETBKCOLOR = 0x40E;
inline constexpr UINT PBM_GETBARCOLOR = 0x40F;
inline constexpr UINT PBM_SETBKCOLOR = 0x2001;
inline constexpr UINT PBM_SETTEXTCOLOR = 0x466;
inline constexpr UINT PBM_GETTEXTCOLOR = 0x467;
inline constexpr UINT PBM_SETBARTEXTCOLOR = 0x468;
inline constexpr UINT PBM_GETBARTEXTCOLOR = 0x469;
inline constexpr UINT PBM_SETSHOWPERCENT = 0x46A;
inline constexpr UINT PBM_SETTEXTALIGN = 0x46B;
inline constexpr UINT PBM_SETMARQUEEWIDTH = 0x46C;

inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

enum TextAlign { AlignLeft = 0, AlignCentre = 1, AlignRight = 2 };

// What PBM_GETRANGE fills where its lParam points at one.
struct PBRANGE {
    int iLow = 0;
    int iHigh = 0;
};

struct State {
    bool showPercent = true;
    COLORREF barColour = CLR_DEFAULT;
    COLORREF backgroundColour = CLR_DEFAULT;
    COLORREF textColour = CLR_DEFAULT;
    COLORREF barTextColour = CLR_DEFAULT;
    int textAlign = AlignCentre;
    int position = 0;
    int step = 10;
    int minimum = 0;
    int maximum = 100;
    int marqueeWidth = 20; // percent of the range
    bool marquee = false;
    bool vertical = false;
};

// Both halves of a range result: the old minimum and maximum, low 16 bits each.
constexpr UINT packRange(int minimum, int maximum) {
    return (static_cast<UINT>(minimum) & 0xFFFF) | (static_cast<UINT>(maximum) & 0xFFFF) << 16;
}

// The highest position: the maximum, or past it by the marquee width in marquee style.
int upperBound(const State& state);
int clampPosition(const State& state, int position);
// The position after one step; leaving the range wraps around to its other end.
int steppedPosition(const State& state);

// "%d%%" with the fraction rounded half up, or "[%d / %d] (%.3f %%)" with the raw
// position and maximum, after the window text.
QString barText(const State& state, const QString& windowText);

// How the client area divides: in marquee style a background part may lie before the
// block; the bar (or block); the background part after it.
struct Parts {
    std::optional<QRect> before;
    QRect bar;
    std::optional<QRect> after;
};
// nullopt when the range is empty or inverted: nothing is drawn then.
std::optional<Parts> barParts(const State& state, const QRect& client);

// Where the text starts for an extent of cx along the text and cy across it. Vertical text
// runs upwards from the returned point.
QPoint textOrigin(const State& state, const QRect& client, int cx, int cy);

} // namespace textprogress
