#pragma once

#include <QByteArray>
#include <QImage>

// The image as a PNG file of 8-bit channels: RGB when every pixel is opaque, else RGBA. Rows
// are stored unfiltered: on these drawn images filtering saves a few per cent of the file and
// costs the program twice the time to decode them at start.
QByteArray encodePng(const QImage& image);
