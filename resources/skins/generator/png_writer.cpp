/*
 * Encodes a QImage as a PNG byte stream by hand. It checks alpha to pick RGB or RGBA, copies each
 * row unfiltered behind a filter byte, deflates the rows with qCompress, and wraps the header,
 * pixel data and end marker in chunks that each carry a length and a CRC.
 */
#include "png_writer.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::uint8_t kColourTypeRgb = 2;
constexpr std::uint8_t kColourTypeRgba = 6;
constexpr std::uint8_t kFilterNone = 0;
// qCompress puts the data's length in front of the zlib stream.
constexpr qsizetype kQCompressLengthPrefix = 4;

// Reflected CRC-32 with polynomial 0xEDB88320, the checksum PNG chunks need; the table is built
// once, on the first call.
std::uint32_t crc32(const QByteArray& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> result{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            result[n] = c;
        }
        return result;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG stores integers: 300 gives 00 00 01 2C.
void appendBigEndian(QByteArray& out, std::uint32_t value) {
    for (const int shift : {24, 16, 8, 0})
        out.append(static_cast<char>(value >> shift & 0xFF));
}

// The CRC covers the four type bytes and the data but not the length; type must point at four
// characters.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    appendBigEndian(out, crc32(typed));
}

// Converting to ARGB32 lets alpha be read the same way from any source format; an image with no
// pixels counts as opaque.
bool opaque(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

QByteArray encodePng(const QImage& image) {
    const bool rgb = opaque(image);
    const QImage pixels = image.convertToFormat(rgb ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    // Scan lines may be padded, so only this many bytes of each are copied: width 10 in RGBA gives
    // 40.
    const qsizetype rowBytes = static_cast<qsizetype>(pixels.width()) * (rgb ? 3 : 4);
    QByteArray rows;
    rows.reserve((rowBytes + 1) * pixels.height());
    for (int y = 0; y < pixels.height(); ++y) {
        rows.append(static_cast<char>(kFilterNone));
        rows.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
    }

    QByteArray header;
    appendBigEndian(header, static_cast<std::uint32_t>(pixels.width()));
    appendBigEndian(header, static_cast<std::uint32_t>(pixels.height()));
    header.append(static_cast<char>(8)); // bits per channel
    header.append(static_cast<char>(rgb ? kColourTypeRgb : kColourTypeRgba));
    header.append(3, '\0'); // deflate, adaptive filtering method, no interlace

    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    appendChunk(png, "IHDR", header);
    // Dropping qCompress's length prefix leaves the bare zlib stream that IDAT holds.
    appendChunk(png, "IDAT", qCompress(rows, 9).mid(kQCompressLengthPrefix));
    appendChunk(png, "IEND", QByteArray());
    return png;
}
