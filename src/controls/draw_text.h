#pragma once

#include "platform/win_types.h"

#include <functional>

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPaintDevice;
class QPainter;

// Text layout flags with fixed values, as the windows store them.
inline constexpr UINT DT_LEFT = 0x00;
inline constexpr UINT DT_CENTER = 0x01;
inline constexpr UINT DT_RIGHT = 0x02;
inline constexpr UINT DT_TOP = 0x00;
inline constexpr UINT DT_VCENTER = 0x04;
inline constexpr UINT DT_BOTTOM = 0x08;
inline constexpr UINT DT_WORDBREAK = 0x10;
inline constexpr UINT DT_SINGLELINE = 0x20;

// Qt alignment and wrapping for a text format.
int textFlags(UINT format);

// Draws text into rect with the format, in the painter's font and pen.
void DrawTextFormat(QPainter& painter, const QString& text, const QRect& rect, UINT format);

// Draws one line of text whose cell has its top left corner at the point (where a window
// places a caption by a point rather than a box), in the painter's font and pen.
void DrawTextAt(QPainter& painter, const QPoint& topLeft, const QString& text);

// A text as the two calls above drew it, in the coordinates of the painter's device: the box
// it was given (empty when it was placed by a point), the room its lines take, the pixels its
// glyphs cover and whether it was wrapped into the box.
struct DrawnText {
    QString text;
    QRect box;
    QRect extent;
    QRect ink;
    bool wrapped = false;
    const QPaintDevice* device = nullptr;
};

// Hears of every text drawn through the calls above, for tests that check that every text fits
// its box; an empty function stops it. Set and called on the user-interface thread.
void setDrawnTextObserver(std::function<void(const DrawnText&)> observer);

// A font as a window's font record gives it: a height in pixels, a weight (400 normal, 700
// bold) and a face. A positive height is the cell (ascent and descent, leading included): the
// font gets the largest size whose line fits it. A negative height is the character height,
// the cell without its internal leading. 0 is the default size.
QFont makeFont(int height, int weight, const QString& face);

// One font of a window's font record, for a font named once and used in several places; the
// face is a text that lasts as long as the program.
struct FontCell {
    int height;
    int weight;
    const char* face;
};
QFont makeFont(const FontCell& cell);

// The largest pixel size from 1 to cell whose line height fits the cell, given the line
// height at each size (which grows with the size): searched from guess, a size the line
// heights measured before point to, measuring only the sizes next to the answer. 1 when no
// larger size fits.
int largestPixelSizeForCell(int cell, int guess, const std::function<int(int pixels)>& lineHeightAt);

// The font, set smaller one pixel at a time (down to 6 pixels) until text needs no more than
// width: for a text placed by a point next to a control, which has no box of its own to
// wrap in.
QFont fontFittingWidth(QFont font, const QString& text, int width);

// Makes "Arial" and the Korean face resolve, where the system lacks them, to installed faces:
// Liberation Sans, which has Arial's metrics, and a Korean face for Hangul. Runs once; the
// font helpers call it, and the program at start.
void installFontSubstitutes();

// The face of text drawn by the hub and the shared controls: "Visitor TT2 BRK" for a
// Korean user interface, else "Arial".
QString uiFontFace();

QColor colorFromRef(COLORREF colour, int alpha = 255);
