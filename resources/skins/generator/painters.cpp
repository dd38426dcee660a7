#include "painters.h"

#include <algorithm>
#include <functional>
#include <map>

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// One palette for every image.
const QColor kText(0xE8, 0xED, 0xF5);
const QColor kTextDim(0x8C, 0x99, 0xAE);
const QColor kPanelTop(0x23, 0x2C, 0x3B);
const QColor kPanelBottom(0x10, 0x15, 0x1D);
const QColor kCardTop(0x2E, 0x38, 0x4B);
const QColor kCardBottom(0x1B, 0x22, 0x2E);
const QColor kCardEdge(0x45, 0x53, 0x6C);
const QColor kKeyboardAccent(0x3F, 0xA7, 0xFF);
const QColor kKeypadAccent(0x39, 0xD3, 0xA0);
const QColor kMouseAccent(0xFF, 0x8A, 0x3D);
const QColor kSplitAccent(0xB0, 0x7C, 0xFF);

QFont font(int pixelSize, bool bold, qreal letterSpacing = 0) {
    QFont result(QStringLiteral("Arial"));
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(pixelSize);
    result.setBold(bold);
    if (letterSpacing != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

QImage blank(const SkinEntry& entry) {
    QImage image(entry.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The hub's tile places: two rows of four, as the hub lays its tiles out.
constexpr QPoint kTilePlaces[] = {{6, 76},  {208, 76},  {410, 76},  {612, 76},
                                  {6, 379}, {208, 379}, {410, 379}, {612, 379}};
constexpr QSize kTileSize(185, 291);

QImage hubBackground(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect all(QPoint(0, 0), entry.size);

    QLinearGradient body(0, 0, 0, entry.size.height());
    body.setColorAt(0, kPanelTop);
    body.setColorAt(1, kPanelBottom);
    painter.fillRect(all, body);

    // Title band.
    QLinearGradient band(0, 0, 0, 70);
    band.setColorAt(0, QColor(0x2B, 0x36, 0x49));
    band.setColorAt(1, QColor(0x1F, 0x27, 0x35));
    painter.fillRect(QRect(0, 0, entry.size.width(), 68), band);
    QLinearGradient accent(0, 0, entry.size.width(), 0);
    accent.setColorAt(0, kKeyboardAccent);
    accent.setColorAt(0.5, kSplitAccent);
    accent.setColorAt(1, kMouseAccent);
    painter.fillRect(QRect(0, 66, entry.size.width(), 3), accent);

    painter.setPen(kText);
    painter.setFont(font(24, true, 2));
    painter.drawText(QRect(22, 0, entry.size.width() - 44, 66), Qt::AlignLeft | Qt::AlignVCenter, entry.text);
    painter.setPen(kTextDim);
    painter.setFont(font(13, false, 1));
    painter.drawText(QRect(22, 0, entry.size.width() - 44, 66), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Choose a device"));

    // Wells under the tiles, so that the background shows a place for each.
    painter.setPen(QPen(QColor(0x2A, 0x33, 0x44), 1));
    painter.setBrush(QColor(0x0C, 0x10, 0x16, 0x90));
    for (const QPoint& place : kTilePlaces)
        painter.drawRoundedRect(QRectF(QRect(place, kTileSize)).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    return image;
}

void keyGrid(QPainter& painter, const QRectF& area, int columns, int rows, qreal gap) {
    const qreal width = (area.width() - gap * (columns - 1)) / columns;
    const qreal height = (area.height() - gap * (rows - 1)) / rows;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            painter.drawRoundedRect(QRectF(area.left() + column * (width + gap),
                                           area.top() + row * (height + gap), width, height),
                                    2, 2);
        }
    }
}

void keyboardPicture(QPainter& painter, const QPointF& centre, const QColor& accent) {
    const QRectF body(centre.x() - 68, centre.y() - 30, 136, 60);
    painter.setPen(QPen(accent, 2));
    painter.setBrush(QColor(accent.red(), accent.green(), accent.blue(), 0x22));
    painter.drawRoundedRect(body, 7, 7);
    painter.setPen(QPen(accent.lighter(120), 1.2));
    painter.setBrush(Qt::NoBrush);
    keyGrid(painter, QRectF(body.left() + 9, body.top() + 9, body.width() - 18, 30), 10, 3, 3);
    painter.drawRoundedRect(QRectF(centre.x() - 30, body.bottom() - 16, 60, 8), 2, 2);
}

void keypadPicture(QPainter& painter, const QPointF& centre, const QColor& accent) {
    const QRectF body(centre.x() - 38, centre.y() - 50, 76, 100);
    painter.setPen(QPen(accent, 2));
    painter.setBrush(QColor(accent.red(), accent.green(), accent.blue(), 0x22));
    painter.drawRoundedRect(body, 8, 8);
    painter.setPen(QPen(accent.lighter(120), 1.2));
    painter.setBrush(Qt::NoBrush);
    keyGrid(painter, body.adjusted(9, 9, -9, -9), 4, 5, 4);
}

void mousePicture(QPainter& painter, const QPointF& centre, const QColor& accent) {
    const QRectF body(centre.x() - 34, centre.y() - 52, 68, 104);
    painter.setPen(QPen(accent, 2));
    painter.setBrush(QColor(accent.red(), accent.green(), accent.blue(), 0x22));
    painter.drawRoundedRect(body, 34, 34);
    painter.setPen(QPen(accent.lighter(120), 1.5));
    painter.drawLine(QPointF(centre.x(), body.top() + 2), QPointF(centre.x(), centre.y() - 8));
    painter.drawLine(QPointF(body.left() + 3, centre.y() - 8), QPointF(body.right() - 3, centre.y() - 8));
    painter.setBrush(accent);
    painter.drawRoundedRect(QRectF(centre.x() - 4, body.top() + 16, 8, 16), 4, 4);
}

void splitPicture(QPainter& painter, const QPointF& centre, const QColor& accent) {
    for (const int side : {-1, 1}) {
        painter.save();
        painter.translate(centre.x() + side * 38, centre.y());
        painter.rotate(side * 8);
        const QRectF half(-34, -28, 68, 56);
        painter.setPen(QPen(accent, 2));
        painter.setBrush(QColor(accent.red(), accent.green(), accent.blue(), 0x22));
        painter.drawRoundedRect(half, 6, 6);
        painter.setPen(QPen(accent.lighter(120), 1.2));
        painter.setBrush(Qt::NoBrush);
        keyGrid(painter, half.adjusted(7, 7, -7, -7), 5, 4, 3);
        painter.restore();
    }
}

QImage tile(const SkinEntry& entry, const QColor& accent, const QString& family,
            const std::function<void(QPainter&, const QPointF&, const QColor&)>& picture) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(1, 1, -1, -1);
    QPainterPath outline;
    outline.addRoundedRect(card, 10, 10);

    QLinearGradient body(0, 0, 0, entry.size.height());
    body.setColorAt(0, kCardTop);
    body.setColorAt(1, kCardBottom);
    painter.fillPath(outline, body);

    // Accent bar along the top edge, inside the rounded outline.
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(0, 0, entry.size.width(), 5), accent);
    QRadialGradient glow(QPointF(entry.size.width() / 2.0, 118), 90);
    glow.setColorAt(0, QColor(accent.red(), accent.green(), accent.blue(), 0x38));
    glow.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(0, 0, entry.size.width(), 240), glow);
    painter.restore();

    painter.setPen(QPen(kCardEdge, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    picture(painter, QPointF(entry.size.width() / 2.0, 118), accent);

    const int width = entry.size.width();
    painter.setPen(QPen(QColor(0x3A, 0x46, 0x5C), 1));
    painter.drawLine(QPointF(18, 196.5), QPointF(width - 18, 196.5));
    painter.setPen(kText);
    painter.setFont(font(20, true));
    painter.drawText(QRect(6, 204, width - 12, 36), Qt::AlignCenter, entry.text);
    painter.setPen(accent);
    painter.setFont(font(11, true, 2));
    painter.drawText(QRect(6, 240, width - 12, 20), Qt::AlignCenter, family);
    return image;
}

QImage appIcon(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(2, 2, -2, -2);
    QLinearGradient body(square.topLeft(), square.bottomRight());
    body.setColorAt(0, kKeyboardAccent);
    body.setColorAt(1, kSplitAccent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawRoundedRect(square, square.width() / 5, square.width() / 5);
    painter.setPen(Qt::white);
    // The rounded ends take about half their radius from the text's room: a long name is set
    // smaller rather than run over the ends.
    const qreal radius = std::min(square.width() / 5, square.height() / 2);
    const qreal room = square.width() - radius;
    int pixelSize = static_cast<int>(entry.size.height() * 0.62);
    while (pixelSize > 6 && QFontMetrics(font(pixelSize, true)).horizontalAdvance(entry.text) > room)
        --pixelSize;
    painter.setFont(font(pixelSize, true));
    painter.drawText(square, Qt::AlignCenter, entry.text);
    return image;
}

// The skinned slider: a grip as high as the channel it runs on.
QImage sliderThumb(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF grip = QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(1, 0.5, -1, -0.5);
    QLinearGradient body(0, 0, 0, entry.size.height());
    body.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
    body.setColorAt(1, QColor(0x9A, 0xA8, 0xBC));
    painter.setPen(QPen(QColor(0x2A, 0x33, 0x44), 1));
    painter.setBrush(body);
    painter.drawRoundedRect(grip, 3, 3);
    painter.setPen(QPen(kKeyboardAccent, 1));
    for (const qreal x : {grip.center().x() - 2, grip.center().x() + 2})
        painter.drawLine(QPointF(x, 4), QPointF(x, entry.size.height() - 4));
    return image;
}

// A groove across the slider's width with a scale under it.
QImage sliderChannel(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = entry.size.width();
    const qreal middle = entry.size.height() / 2.0;
    painter.setPen(QPen(QColor(0x0C, 0x10, 0x16), 1));
    painter.setBrush(QColor(0x10, 0x15, 0x1D));
    painter.drawRoundedRect(QRectF(3.5, middle - 3, width - 7, 6), 3, 3);
    QLinearGradient fill(0, 0, width, 0);
    fill.setColorAt(0, kKeyboardAccent);
    fill.setColorAt(1, kSplitAccent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(5, middle - 1.5, width - 10, 3), 1.5, 1.5);
    painter.setPen(QPen(kTextDim, 1));
    for (int tick = 0; tick <= 10; ++tick) {
        const qreal x = 7 + (width - 14) * tick / 10.0;
        painter.drawLine(QPointF(x, middle + 5), QPointF(x, entry.size.height() - 1));
    }
    return image;
}

// The band under the pages' keys; the strip covers it with its fill colour.
QImage messageStrip(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    QLinearGradient body(0, 0, 0, entry.size.height());
    body.setColorAt(0, kCardTop);
    body.setColorAt(1, kCardBottom);
    painter.fillRect(QRect(QPoint(0, 0), entry.size), body);
    painter.setPen(QPen(kCardEdge, 1));
    painter.drawLine(0, 0, entry.size.width(), 0);
    return image;
}

// The keypad pages' panel: light, as the pages' texts are drawn dark (the blue version line,
// the black legend) and their keys are light caps.
QImage keypadPanel(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    QLinearGradient body(0, 0, 0, entry.size.height());
    body.setColorAt(0, QColor(0xF2, 0xF4, 0xF7));
    body.setColorAt(1, QColor(0xDD, 0xE2, 0xE9));
    painter.fillRect(QRect(QPoint(0, 0), entry.size), body);
    painter.setPen(QPen(QColor(0x8C, 0x96, 0xA6), 1));
    painter.drawRect(QRect(QPoint(0, 0), entry.size).adjusted(0, 0, -1, -1));
    return image;
}

// A strip that carries its word: the label of a value drawn beside it.
QImage labelStrip(const SkinEntry& entry) {
    QImage image = messageStrip(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kText);
    painter.setFont(font(std::max(8, entry.size.height() - 5), true, 1));
    painter.drawText(QRect(QPoint(0, 0), entry.size), Qt::AlignCenter, entry.text);
    return image;
}

// The whole image as a rounded plate shaded from top to bottom, with an edge line.
void roundedPlate(QPainter& painter, const SkinEntry& entry, const QColor& top, const QColor& bottom,
                  qreal radius) {
    const QRectF plate = QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient body(0, 0, 0, entry.size.height());
    body.setColorAt(0, top);
    body.setColorAt(1, bottom);
    painter.setPen(QPen(kCardEdge, 1));
    painter.setBrush(body);
    painter.drawRoundedRect(plate, radius, radius);
}

// The on-screen keyboard's picture: a plate with wells for the key blocks, where the key
// buttons lie, and the top of a mouse behind the three mouse keys.
QImage keyPicture(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    roundedPlate(painter, entry, kPanelTop, kPanelBottom, 10);
    painter.fillRect(QRectF(10, 1, entry.size.width() - 20, 2), kKeyboardAccent);

    painter.setPen(kTextDim);
    painter.setFont(font(11, true, 2));
    painter.drawText(QRect(80, 2, 600, 20), Qt::AlignLeft | Qt::AlignVCenter, entry.text);

    // Function row, main block, navigation block and keypad.
    const QRectF wells[] = {
        {16, 20, 1008, 58}, {16, 100, 825, 280}, {860, 100, 164, 280}, {1041, 100, 219, 280}};
    painter.setPen(QPen(QColor(0x0A, 0x0E, 0x14), 1));
    painter.setBrush(QColor(0x0C, 0x10, 0x16, 0xB0));
    for (const QRectF& well : wells)
        painter.drawRoundedRect(well, 7, 7);

    QPainterPath mouse;
    mouse.moveTo(1084, 96);
    mouse.lineTo(1084, 52);
    mouse.cubicTo(1084, 6, 1221, 6, 1221, 52);
    mouse.lineTo(1221, 96);
    mouse.closeSubpath();
    painter.setPen(QPen(kKeyboardAccent.darker(130), 1.5));
    painter.setBrush(QColor(0x0C, 0x10, 0x16, 0xB0));
    painter.drawPath(mouse);
    return image;
}

// A key cap: its edge and body, and its top face lit from above.
struct CapColours {
    QColor edge;
    QColor body;
    QColor faceTop;
    QColor faceBottom;
};

QImage cap(const SkinEntry& entry, const CapColours& colours) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colours.edge, 1));
    painter.setBrush(colours.body);
    painter.drawRoundedRect(outer, 5, 5);
    const QRectF top = outer.adjusted(3, 2, -3, -5);
    QLinearGradient face(0, top.top(), 0, top.bottom());
    face.setColorAt(0, colours.faceTop);
    face.setColorAt(1, colours.faceBottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(top, 4, 4);
    return image;
}

QImage keyCap(const SkinEntry& entry, bool lit) {
    if (lit)
        return cap(entry, {kKeyboardAccent.lighter(130), kKeyboardAccent.darker(160),
                           kKeyboardAccent.lighter(115), kKeyboardAccent.darker(115)});
    return cap(entry, {QColor(0x0A, 0x0E, 0x14), QColor(0x1A, 0x20, 0x2B), QColor(0x46, 0x52, 0x67),
                       QColor(0x2B, 0x34, 0x44)});
}

// A key of the keyboard pages: a near-black cap, so that the teal captions of remapped keys
// read on it as well as the white captions.
QImage keyboardCap(const SkinEntry& entry) {
    return cap(entry, {QColor(0x3A, 0x42, 0x50), QColor(0x0B, 0x0E, 0x13), QColor(0x14, 0x18, 0x1E),
                       QColor(0x0E, 0x11, 0x16)});
}

// A keypad key: a light cap, so that the keypad pages' black captions and blue captions of
// remapped keys read on it; lit, a pale shade of the keypad colour.
QImage keypadCap(const SkinEntry& entry, bool lit) {
    if (lit)
        return cap(entry, {kKeypadAccent.darker(140), QColor(0x8F, 0xD9, 0xBE), QColor(0xD6, 0xF5, 0xEA),
                           QColor(0xB4, 0xEA, 0xD6)});
    return cap(entry, {QColor(0x5A, 0x64, 0x74), QColor(0xAE, 0xB7, 0xC4), QColor(0xF4, 0xF6, 0xF9),
                       QColor(0xD9, 0xDE, 0xE6)});
}

// One of the three mouse keys: left and right are the halves of the mouse's front, the
// wheel stands between them.
enum class MousePart { Left, Wheel, Right };

QImage mouseKey(const SkinEntry& entry, MousePart part, bool lit) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    if (part == MousePart::Wheel) {
        shape.addRoundedRect(area, area.width() / 2, area.width() / 2);
    } else {
        const qreal round = area.width() * 0.9;
        shape.moveTo(part == MousePart::Left ? area.right() : area.left(), area.bottom());
        if (part == MousePart::Left) {
            shape.lineTo(area.left(), area.bottom());
            shape.lineTo(area.left(), area.top() + round / 2);
            shape.quadTo(area.left(), area.top(), area.left() + round / 2, area.top());
            shape.lineTo(area.right(), area.top());
        } else {
            shape.lineTo(area.right(), area.bottom());
            shape.lineTo(area.right(), area.top() + round / 2);
            shape.quadTo(area.right(), area.top(), area.right() - round / 2, area.top());
            shape.lineTo(area.left(), area.top());
        }
        shape.closeSubpath();
    }
    QLinearGradient face(0, 0, 0, entry.size.height());
    face.setColorAt(0, lit ? kKeyboardAccent.lighter(115) : QColor(0x46, 0x52, 0x67));
    face.setColorAt(1, lit ? kKeyboardAccent.darker(130) : QColor(0x23, 0x2B, 0x38));
    painter.setPen(QPen(lit ? kKeyboardAccent.lighter(130) : QColor(0x0A, 0x0E, 0x14), 1));
    painter.setBrush(face);
    painter.drawPath(shape);
    return image;
}

// A button face; the button writes its own caption.
QImage dialogButton(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient face(0, 0, 0, entry.size.height());
    face.setColorAt(0, kKeyboardAccent);
    face.setColorAt(1, kKeyboardAccent.darker(150));
    painter.setPen(QPen(kKeyboardAccent.lighter(140), 1));
    painter.setBrush(face);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    return image;
}

// A button face that carries its own word or digit; the lit one marks the choice in use.
QImage labelledButton(const SkinEntry& entry, bool lit) {
    QImage image = dialogButton(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!lit)
        painter.fillRect(QRect(QPoint(0, 0), entry.size), QColor(0x1A, 0x20, 0x2B, 150));
    painter.setPen(lit ? QColor(Qt::white) : QColor(0xC4, 0xC4, 0xC4));
    // A word on a narrow face (STOP on the recording strip) is set smaller until it fits
    // between the rounded ends.
    constexpr int kEndRoom = 6;
    int size = std::max(8, static_cast<int>(entry.size.height() * 0.55));
    while (size > 8 &&
           QFontMetrics(font(size, true)).horizontalAdvance(entry.text) > entry.size.width() - kEndRoom)
        --size;
    painter.setFont(font(size, true));
    painter.drawText(QRect(QPoint(0, 0), entry.size), Qt::AlignCenter, entry.text);
    return image;
}

// A colour swatch is painted by its page; the face only frames it, brightly when chosen.
QImage swatchFrame(const SkinEntry& entry, bool selected) {
    QImage image = blank(entry);
    QPainter painter(&image);
    const int width = selected ? 2 : 1;
    painter.setPen(QPen(selected ? QColor(Qt::white) : QColor(0x0A, 0x0E, 0x14), width, Qt::SolidLine,
                        Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2.0;
    painter.drawRect(QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(inset, inset, -inset, -inset));
    return image;
}

// The dark rounded well behind the window buttons and the values shown in one.
void darkWell(QPainter& painter, const SkinEntry& entry) {
    painter.setPen(QPen(kCardEdge, 1));
    painter.setBrush(QColor(0x0C, 0x10, 0x16));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

QImage closeButton(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    darkWell(painter, entry);
    painter.setPen(QPen(kText, 1.6, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = entry.size.width() * 0.3;
    painter.drawLine(QPointF(inset, inset), QPointF(entry.size.width() - inset, entry.size.height() - inset));
    painter.drawLine(QPointF(entry.size.width() - inset, inset), QPointF(inset, entry.size.height() - inset));
    return image;
}

// A mouse window: a title band with the model's name, the band of the tabs and the frame
// the tab pages sit in, the profile strip at the bottom.
QImage mouseWindow(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, entry.size.height());
    body.setColorAt(0, kPanelTop);
    body.setColorAt(1, kPanelBottom);
    painter.fillRect(QRect(QPoint(0, 0), entry.size), body);
    QLinearGradient band(0, 0, 0, 80);
    band.setColorAt(0, QColor(0x2B, 0x36, 0x49));
    band.setColorAt(1, QColor(0x1F, 0x27, 0x35));
    painter.fillRect(QRect(0, 0, entry.size.width(), 78), band);
    painter.fillRect(QRect(0, 76, entry.size.width(), 3), kMouseAccent);
    painter.setPen(kTextDim);
    painter.setFont(font(13, false, 1));
    painter.drawText(QRect(240, 0, 400, 76), Qt::AlignLeft | Qt::AlignVCenter, entry.text);
    painter.setPen(QPen(kCardEdge, 1));
    painter.setBrush(QColor(0x0C, 0x10, 0x16, 0xC0));
    painter.drawRoundedRect(QRectF(31.5, 145.5, 737, 422), 6, 6);
    painter.fillRect(QRect(0, 612, entry.size.width(), 2), kCardEdge);
    return image;
}

// The band behind a mouse window's three profile switches, drawn at (35, 625): its word on
// the left and a well under each switch (14 x 14 at x 81, 115 and 150, y 7 of the band).
QImage profileStrip(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    roundedPlate(painter, entry, kCardTop, kCardBottom, 6);
    painter.setPen(kTextDim);
    painter.setFont(font(11, true, 1));
    painter.drawText(QRect(10, 0, 66, entry.size.height()), Qt::AlignLeft | Qt::AlignVCenter, entry.text);
    painter.setPen(QPen(QColor(0x0A, 0x0E, 0x14), 1));
    painter.setBrush(QColor(0x0C, 0x10, 0x16));
    for (const int x : {81, 115, 150})
        painter.drawEllipse(QRectF(x - 2.5, 4.5, 19, 19));
    return image;
}

// A mouse tab page: its panel with the mouse drawn large, the page's name above it.
QImage mousePage(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, entry.size.height());
    body.setColorAt(0, QColor(0x18, 0x1D, 0x27));
    body.setColorAt(1, QColor(0x0E, 0x11, 0x17));
    painter.fillRect(QRect(QPoint(0, 0), entry.size), body);
    painter.save();
    // The Status page keeps its left side for the captions of the buttons, the Button page
    // puts the mouse between its two columns of buttons, and the Update page keeps its left
    // edge for the progress picture.
    int centre = 150;
    if (entry.text == QStringLiteral("STATUS"))
        centre = 380;
    else if (entry.text == QStringLiteral("BUTTON"))
        centre = 365;
    else if (entry.text == QStringLiteral("UPDATE"))
        centre = 225;
    painter.translate(centre, 215);
    painter.scale(2.4, 2.4);
    mousePicture(painter, QPointF(0, 0), kMouseAccent);
    painter.restore();
    painter.setPen(kTextDim);
    painter.setFont(font(14, true, 2));
    painter.drawText(QRect(20, 12, 260, 24), Qt::AlignLeft | Qt::AlignVCenter, entry.text);
    return image;
}

// How far a firmware write is: a ring of four quarters, clockwise from the top, the quarters
// done lit, the one being written dim, on a transparent ground so that the page shows through.
QImage progressQuarters(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int reached = entry.text.toInt();
    const qreal side = std::min(entry.size.width(), entry.size.height()) - 10;
    const QRectF ring(QPointF((entry.size.width() - side) / 2, (entry.size.height() - side) / 2),
                      QSizeF(side, side));
    for (int quarter = 0; quarter < 4; ++quarter) {
        QColor colour(0x2A, 0x33, 0x44);
        if (quarter < reached)
            colour = kMouseAccent;
        else if (quarter == reached)
            colour = kMouseAccent.darker(180);
        painter.setPen(QPen(colour, 7, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring, (86 - 90 * quarter) * 16, -82 * 16);
    }
    return image;
}

// The updater download dialog: a title band, and wells under the elapsed-time counter at
// (15, 74, 198 x 32) and the progress bar at (15, 108, 536 x 28), where the dialog puts them.
QImage updaterBackground(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = entry.size.width();
    QLinearGradient body(0, 0, 0, entry.size.height());
    body.setColorAt(0, kPanelTop);
    body.setColorAt(1, kPanelBottom);
    painter.fillRect(QRect(QPoint(0, 0), entry.size), body);

    QLinearGradient band(0, 0, 0, 60);
    band.setColorAt(0, QColor(0x2B, 0x36, 0x49));
    band.setColorAt(1, QColor(0x1F, 0x27, 0x35));
    painter.fillRect(QRect(0, 0, width, 58), band);
    QLinearGradient accent(0, 0, width, 0);
    accent.setColorAt(0, kKeyboardAccent);
    accent.setColorAt(1, kSplitAccent);
    painter.fillRect(QRect(0, 56, width, 3), accent);
    painter.setPen(kText);
    painter.setFont(font(20, true, 2));
    painter.drawText(QRect(15, 0, width - 30, 56), Qt::AlignLeft | Qt::AlignVCenter, entry.text);
    painter.setPen(kTextDim);
    painter.setFont(font(12, false, 1));
    painter.drawText(QRect(15, 0, width - 30, 56), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("TOLVARN CONTROL CENTER"));

    painter.setPen(QPen(QColor(0x2A, 0x33, 0x44), 1));
    painter.setBrush(QColor(0x0C, 0x10, 0x16, 0x90));
    for (const QRect& well : {QRect(15, 74, 198, 32), QRect(15, 108, 536, 28)})
        painter.drawRoundedRect(QRectF(well).adjusted(-2.5, -0.5, 2.5, 0.5), 4, 4);
    return image;
}

// A full-size keyboard page: a plate with wells for the main block, the navigation block
// and the keypad, a band for the logo and the command buttons, and the message strip's
// place along the bottom.
QImage keyboardPage(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    roundedPlate(painter, entry, kPanelTop, kPanelBottom, 10);
    painter.fillRect(QRectF(10, 1, entry.size.width() - 20, 2), kKeyboardAccent);
    painter.setPen(kTextDim);
    painter.setFont(font(11, true, 2));
    painter.drawText(QRect(600, 30, 400, 30), Qt::AlignCenter, entry.text);
    const QRectF wells[] = {{14, 74, 1006, 410}, {1022, 74, 216, 410}, {1273, 74, 286, 410}};
    painter.setPen(QPen(QColor(0x0A, 0x0E, 0x14), 1));
    painter.setBrush(QColor(0x0C, 0x10, 0x16, 0xB0));
    for (const QRectF& well : wells)
        painter.drawRoundedRect(well, 7, 7);
    return image;
}

// A picture drawn over a key instead of its captions: the function's short name.
QImage keyGlyph(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge = QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(8, 10, -8, -12);
    painter.setPen(QPen(kKeyboardAccent, 1.5));
    painter.setBrush(QColor(0x0C, 0x10, 0x16, 0xC0));
    painter.drawRoundedRect(badge, 6, 6);
    painter.setPen(kText);
    painter.setFont(font(11, true));
    painter.drawText(badge, Qt::AlignCenter, entry.text);
    return image;
}

QImage minimiseButton(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    darkWell(painter, entry);
    painter.setPen(QPen(kText, 1.6, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = entry.size.width() * 0.3;
    const qreal y = entry.size.height() - inset;
    painter.drawLine(QPointF(inset, y), QPointF(entry.size.width() - inset, y));
    return image;
}

QImage logo(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kKeyboardAccent);
    painter.setFont(font(static_cast<int>(entry.size.height() * 0.42), true, 2));
    painter.drawText(QRect(QPoint(0, 0), entry.size), Qt::AlignCenter, entry.text);
    return image;
}

// The move buttons of the macro editor: a face with an arrow, "up" or "down" as the entry's
// text says; the disabled one greyed, the arrow still there so that the button reads as one.
QImage arrowButton(const SkinEntry& entry, bool enabled) {
    QImage image = enabled ? dialogButton(entry) : keyCap(entry, false);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = entry.size.width();
    const qreal height = entry.size.height();
    const qreal half = width * 0.26;
    const qreal rise = height * 0.2;
    const qreal middle = enabled ? height / 2.0 : height / 2.0 - 1.5;
    const bool up = entry.text != QStringLiteral("down");
    const qreal tip = up ? middle - rise : middle + rise;
    const qreal base = up ? middle + rise : middle - rise;
    QPainterPath arrow;
    arrow.moveTo(width / 2.0, tip);
    arrow.lineTo(width / 2.0 + half, base);
    arrow.lineTo(width / 2.0 - half, base);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? QColor(0xF4, 0xF7, 0xFB) : kTextDim.darker(130));
    painter.drawPath(arrow);
    return image;
}

// The row pictures of the macro lists, one square each, side by side: the start of a macro,
// a key, the mouse, and a pause. The windows read white as "no colour", so no pure white.
void macroItemPicture(QPainter& painter, int kind, const QRectF& square) {
    const qreal unit = square.width() / 16.0;
    const auto at = [&](qreal x, qreal y) {
        return QPointF(square.left() + x * unit, square.top() + y * unit);
    };
    const auto box = [&](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(at(x, y), QSizeF(w * unit, h * unit));
    };
    const QColor ink(0x1B, 0x22, 0x2E);
    painter.setPen(QPen(ink, std::max(1.0, unit)));
    switch (kind) {
    case 0: { // start: a green play mark
        QPainterPath mark;
        mark.moveTo(at(4, 2.5));
        mark.lineTo(at(13, 8));
        mark.lineTo(at(4, 13.5));
        mark.closeSubpath();
        painter.setBrush(QColor(0x2F, 0xB3, 0x5A));
        painter.drawPath(mark);
        break;
    }
    case 1: // key: a key cap with its letter
        painter.setBrush(QColor(0xD8, 0xDE, 0xE8));
        painter.drawRoundedRect(box(1.5, 2.5, 13, 11), 2 * unit, 2 * unit);
        painter.setBrush(kKeyboardAccent);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box(3.5, 4, 9, 6), unit, unit);
        break;
    case 2: // mouse: a body with its two buttons
        painter.setBrush(kMouseAccent);
        painter.drawRoundedRect(box(3.5, 1, 9, 14), 4.5 * unit, 4.5 * unit);
        painter.drawLine(at(3.5, 6.5), at(12.5, 6.5));
        painter.drawLine(at(8, 1), at(8, 6.5));
        break;
    default: { // pause: a clock face
        painter.setBrush(QColor(0xF2, 0xC1, 0x4E));
        painter.drawEllipse(box(1.5, 1.5, 13, 13));
        painter.drawLine(at(8, 8), at(8, 4));
        painter.drawLine(at(8, 8), at(11, 9.5));
        break;
    }
    }
}

QImage macroItemPictures(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = entry.size.height();
    for (int kind = 0; kind * side < entry.size.width(); ++kind)
        macroItemPicture(painter, kind, QRectF(kind * side, 0, side, side));
    return image;
}

// A value in a sunken well: the polling rate between the Superspeed page's arrows.
QImage valueWell(const SkinEntry& entry) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    darkWell(painter, entry);
    painter.setPen(kText);
    painter.setFont(font(std::max(8, entry.size.height() - 6), true));
    painter.drawText(QRect(QPoint(0, 0), entry.size), Qt::AlignCenter, entry.text);
    return image;
}

// The five DPI stages in a row, the one named by the text's last digit ("DPI 3") lit and
// labelled with the text, the others dim with their numbers. Each cell leaves room on its
// right for the stage's colour swatch, which the Color page paints over the strip at these
// places.
constexpr int kStageSwatchX[] = {28, 82, 134, 184, 234};
constexpr int kStageSwatchWidth = 15;

QImage dpiStageStrip(const SkinEntry& entry) {
    QImage image = messageStrip(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int lit = entry.text.isEmpty() ? 0 : entry.text.back().digitValue();
    const int height = entry.size.height();
    for (int stage = 1; stage <= 5; ++stage) {
        const int swatch = kStageSwatchX[stage - 1];
        const QRectF cell(swatch - 26.5, 1.5, 26 + kStageSwatchWidth + 3, height - 3);
        const QRectF label(cell.left() + 1, cell.top(), swatch - cell.left() - 2, cell.height());
        const bool on = stage == lit;
        painter.setPen(QPen(on ? kMouseAccent.lighter(130) : kCardEdge, 1));
        painter.setBrush(on ? kMouseAccent : QColor(0x10, 0x15, 0x1D));
        painter.drawRoundedRect(cell, 3, 3);
        const QString text = on ? entry.text : QString::number(stage);
        int size = height - 7;
        while (size > 6 && QFontMetrics(font(size, true)).horizontalAdvance(text) > label.width())
            --size;
        painter.setFont(font(size, true));
        painter.setPen(on ? QColor(0x10, 0x15, 0x1D) : kTextDim);
        painter.drawText(label, Qt::AlignCenter, text);
    }
    return image;
}

// The double-click test tile: light with its word, or the same tile dark.
QImage testTile(const SkinEntry& entry, bool light) {
    QImage image = blank(entry);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(QPoint(0, 0), entry.size), QColor(0x10, 0x15, 0x1D));
    const QRectF face = QRectF(QPointF(0, 0), QSizeF(entry.size)).adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setPen(QPen(QColor(0x59, 0x60, 0x6E), 2));
    painter.setBrush(light ? QColor(0xD8, 0xDC, 0xE2) : QColor(0x2B, 0x2F, 0x38));
    painter.drawRoundedRect(face, 6, 6);
    painter.setPen(light ? QColor(0x14, 0x16, 0x1B) : QColor(0x59, 0x60, 0x6E));
    painter.setFont(font(12, true));
    painter.drawText(face, Qt::AlignCenter, entry.text);
    return image;
}

using Painter = std::function<QImage(const SkinEntry&)>;

const std::map<QString, Painter>& painters() {
    static const std::map<QString, Painter> all{
        {QStringLiteral("hub-background"), hubBackground},
        {QStringLiteral("tile-keyboard"),
         [](const SkinEntry& entry) {
             return tile(entry, kKeyboardAccent, QStringLiteral("KEYBOARD"), keyboardPicture);
         }},
        {QStringLiteral("tile-keypad"),
         [](const SkinEntry& entry) {
             return tile(entry, kKeypadAccent, QStringLiteral("KEYPAD"), keypadPicture);
         }},
        {QStringLiteral("tile-mouse"),
         [](const SkinEntry& entry) {
             return tile(entry, kMouseAccent, QStringLiteral("MOUSE"), mousePicture);
         }},
        {QStringLiteral("tile-split"),
         [](const SkinEntry& entry) {
             return tile(entry, kSplitAccent, QStringLiteral("SPLIT KEYBOARD"), splitPicture);
         }},
        {QStringLiteral("app-icon"), appIcon},
        {QStringLiteral("slider-thumb"), sliderThumb},
        {QStringLiteral("slider-channel"), sliderChannel},
        {QStringLiteral("message-strip"), messageStrip},
        {QStringLiteral("keypad-panel"), keypadPanel},
        {QStringLiteral("label-strip"), labelStrip},
        {QStringLiteral("key-picture"), keyPicture},
        {QStringLiteral("key-cap"), [](const SkinEntry& entry) { return keyCap(entry, false); }},
        {QStringLiteral("key-cap-lit"), [](const SkinEntry& entry) { return keyCap(entry, true); }},
        {QStringLiteral("keyboard-cap"), keyboardCap},
        {QStringLiteral("keypad-cap"), [](const SkinEntry& entry) { return keypadCap(entry, false); }},
        {QStringLiteral("keypad-cap-lit"), [](const SkinEntry& entry) { return keypadCap(entry, true); }},
        {QStringLiteral("mouse-left"),
         [](const SkinEntry& entry) { return mouseKey(entry, MousePart::Left, false); }},
        {QStringLiteral("mouse-left-lit"),
         [](const SkinEntry& entry) { return mouseKey(entry, MousePart::Left, true); }},
        {QStringLiteral("mouse-wheel"),
         [](const SkinEntry& entry) { return mouseKey(entry, MousePart::Wheel, false); }},
        {QStringLiteral("mouse-wheel-lit"),
         [](const SkinEntry& entry) { return mouseKey(entry, MousePart::Wheel, true); }},
        {QStringLiteral("mouse-right"),
         [](const SkinEntry& entry) { return mouseKey(entry, MousePart::Right, false); }},
        {QStringLiteral("mouse-right-lit"),
         [](const SkinEntry& entry) { return mouseKey(entry, MousePart::Right, true); }},
        {QStringLiteral("dialog-button"), dialogButton},
        {QStringLiteral("labelled-button"),
         [](const SkinEntry& entry) { return labelledButton(entry, false); }},
        {QStringLiteral("labelled-button-lit"),
         [](const SkinEntry& entry) { return labelledButton(entry, true); }},
        {QStringLiteral("swatch-frame"), [](const SkinEntry& entry) { return swatchFrame(entry, false); }},
        {QStringLiteral("swatch-frame-lit"), [](const SkinEntry& entry) { return swatchFrame(entry, true); }},
        {QStringLiteral("close-button"), closeButton},
        {QStringLiteral("mouse-window"), mouseWindow},
        {QStringLiteral("mouse-page"), mousePage},
        {QStringLiteral("profile-strip"), profileStrip},
        {QStringLiteral("updater-background"), updaterBackground},
        {QStringLiteral("progress-quarters"), progressQuarters},
        {QStringLiteral("keyboard-page"), keyboardPage},
        {QStringLiteral("key-glyph"), keyGlyph},
        {QStringLiteral("minimise-button"), minimiseButton},
        {QStringLiteral("logo"), logo},
        {QStringLiteral("arrow-button"), [](const SkinEntry& entry) { return arrowButton(entry, true); }},
        {QStringLiteral("arrow-button-disabled"),
         [](const SkinEntry& entry) { return arrowButton(entry, false); }},
        {QStringLiteral("macro-item-pictures"), macroItemPictures},
        {QStringLiteral("value-well"), valueWell},
        {QStringLiteral("dpi-stage-strip"), dpiStageStrip},
        {QStringLiteral("test-tile"), [](const SkinEntry& entry) { return testTile(entry, true); }},
        {QStringLiteral("test-tile-dark"), [](const SkinEntry& entry) { return testTile(entry, false); }},
    };
    return all;
}

} // namespace

bool knownStyle(const QString& style) {
    return painters().count(style) != 0;
}

QImage renderSkin(const SkinEntry& entry) {
    const auto found = painters().find(entry.style);
    if (found == painters().end())
        return {};
    return found->second(entry);
}
