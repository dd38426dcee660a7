#include "controls/draw_text.h"

#include "platform/language.h"

#include <map>
#include <mutex>
#include <tuple>

#include <QFontMetrics>
#include <QPainter>

int textFlags(UINT format) {
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_VCENTER)
        flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    return flags;
}

void DrawTextFormat(QPainter& painter, const QString& text, const QRect& rect, UINT format) {
    painter.drawText(rect, textFlags(format), text);
}

namespace {

QFont::Weight fontWeight(int weight) {
    return weight >= 700 ? QFont::Bold : weight >= 600 ? QFont::DemiBold : QFont::Normal;
}

// The largest pixel size at which a line of the font (ascent and descent) fits the cell.
int pixelSizeForCell(QFont font, int cellHeight) {
    int pixels = cellHeight;
    for (; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= cellHeight)
            break;
    }
    return pixels;
}

} // namespace

QFont makeFont(int height, int weight, const QString& face) {
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(fontWeight(weight));
    if (height < 0) {
        // The character height: the em, which is what Qt calls the pixel size.
        font.setPixelSize(-height);
    } else if (height > 0) {
        // The cell height: measured once per face, weight and height.
        static std::mutex lock;
        static std::map<std::tuple<QString, int, int>, int> pixelSizes;
        const std::scoped_lock guard(lock);
        const auto key = std::make_tuple(face, static_cast<int>(font.weight()), height);
        auto found = pixelSizes.find(key);
        if (found == pixelSizes.end())
            found = pixelSizes.emplace(key, pixelSizeForCell(font, height)).first;
        font.setPixelSize(found->second);
    }
    return font;
}

QString uiFontFace() {
    return GetUiLangId() == platform::LANGID_KOREAN ? QStringLiteral("Visitor TT2 BRK")
                                                    : QStringLiteral("Arial");
}

QColor colorFromRef(COLORREF colour, int alpha) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha);
}
