#include "controls/face_variants.h"

#include <algorithm>
#include <cstdint>

namespace {

// Factors on a scale of 65536, rounded; the grey weights add up to exactly 65536, so white
// stays white.
constexpr std::uint32_t kBrightenFactor = 68813; // 1.05
constexpr std::uint32_t kBrightenOffset = 3277;  // 0.05, of the alpha: 0.05 of full strength
constexpr std::uint32_t kGreyRed = 19661;        // 0.30
constexpr std::uint32_t kGreyGreen = 38666;      // 0.59
constexpr std::uint32_t kGreyBlue = 7209;        // 0.11
constexpr std::uint32_t kHalf = 32768;
static_assert(kGreyRed + kGreyGreen + kGreyBlue == 65536);

QImage premultipliedCopy(const QImage& face) {
    if (face.format() == QImage::Format_RGB32 || face.format() == QImage::Format_ARGB32_Premultiplied)
        return face.copy();
    return face.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

template <typename PixelChange>
QImage changePixels(const QImage& face, PixelChange change) {
    QImage image = premultipliedCopy(face);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        std::transform(line, line + width, line, change);
    }
    return image;
}

} // namespace

QImage brightenedFace(const QImage& face) {
    // On premultiplied colour C = c a the straight formula becomes 1.05 C + 0.05 a, and the
    // clamp of c at full strength a clamp of C at a.
    return changePixels(face, [](std::uint32_t pixel) {
        const std::uint32_t alpha = pixel >> 24;
        const std::uint32_t offset = alpha * kBrightenOffset + kHalf;
        const auto channel = [&](int shift) {
            const std::uint32_t value = (pixel >> shift & 0xFF) * kBrightenFactor + offset;
            return std::min(value >> 16, alpha) << shift;
        };
        return alpha << 24 | channel(16) | channel(8) | channel(0);
    });
}

QImage greyedFace(const QImage& face) {
    // Linear in the colour, so premultiplied pixels stay premultiplied.
    return changePixels(face, [](std::uint32_t pixel) {
        const std::uint32_t grey = ((pixel >> 16 & 0xFF) * kGreyRed + (pixel >> 8 & 0xFF) * kGreyGreen +
                                    (pixel & 0xFF) * kGreyBlue + kHalf) >>
                                   16;
        return (pixel & 0xFF000000u) | grey << 16 | grey << 8 | grey;
    });
}
