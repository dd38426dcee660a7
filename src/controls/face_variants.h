#pragma once

#include <QImage>

// The hover and grey looks of a button face, worked on premultiplied pixels in fixed-point
// integer arithmetic; alpha stays as it is. The result has the face's format when that is
// RGB32 or premultiplied ARGB32, else premultiplied ARGB32.

// Every colour channel becomes 1.05 c + 0.05 on the 0..1 scale, at most full strength.
QImage brightenedFace(const QImage& face);

// Every colour channel becomes 0.3 red + 0.59 green + 0.11 blue.
QImage greyedFace(const QImage& face);
