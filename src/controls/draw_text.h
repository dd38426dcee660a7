#pragma once

#include "platform/win_types.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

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

// A font as a window's font record gives it: a height in pixels, a weight (400 normal, 700
// bold) and a face. A positive height is the cell (ascent and descent, leading included): the
// font gets the largest size whose line fits it. A negative height is the character height,
// the cell without its internal leading. 0 is the default size.
QFont makeFont(int height, int weight, const QString& face);

// The face of text drawn by the hub and the shared controls: "Visitor TT2 BRK" for a
// Korean user interface, else "Arial".
QString uiFontFace();

QColor colorFromRef(COLORREF colour, int alpha = 255);
