#include "controls/draw_text.h"

#include "platform/language.h"

#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include <QFontInfo>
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

namespace {

std::function<void(const DrawnText&)>& drawnTextObserver() {
    static std::function<void(const DrawnText&)> observer;
    return observer;
}

void report(QPainter& painter, const QString& text, const QRect& box, const QRect& extent, bool wrapped) {
    const auto& observer = drawnTextObserver();
    if (!observer)
        return;
    // One line's glyphs from its baseline; wrapped lines are taken as their whole extent.
    const QFontMetrics metrics(painter.font());
    const QRect ink =
        wrapped ? extent
                : metrics.tightBoundingRect(text).translated(extent.left(), extent.top() + metrics.ascent());
    const QTransform& toDevice = painter.worldTransform();
    observer(DrawnText{text, box.isNull() ? QRect() : toDevice.mapRect(box), toDevice.mapRect(extent),
                       toDevice.mapRect(ink), wrapped, painter.device()});
}

} // namespace

void DrawTextFormat(QPainter& painter, const QString& text, const QRect& rect, UINT format) {
    const int flags = textFlags(format);
    painter.drawText(rect, flags, text);
    if (drawnTextObserver()) {
        const QRect extent = painter.boundingRect(rect, flags, text);
        const bool wrapped =
            (flags & Qt::TextWordWrap) != 0 && extent.height() > QFontMetrics(painter.font()).height();
        report(painter, text, rect, extent, wrapped);
    }
}

void DrawTextAt(QPainter& painter, const QPoint& topLeft, const QString& text) {
    const QFontMetrics metrics(painter.font());
    painter.drawText(topLeft + QPoint(0, metrics.ascent()), text);
    if (drawnTextObserver())
        report(painter, text, QRect(),
               QRect(topLeft, QSize(metrics.horizontalAdvance(text), metrics.height())), false);
}

void setDrawnTextObserver(std::function<void(const DrawnText&)> observer) {
    drawnTextObserver() = std::move(observer);
}

void installFontSubstitutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Used only where the system has no face of the name asked for. Liberation Sans has
        // Arial's advance widths, so the boxes the windows give their texts hold them; Hangul
        // has no glyphs there and falls through to the Korean face.
        const QString arialMetrics = QStringLiteral("Liberation Sans");
        const QString korean = QStringLiteral("NanumGothic");
        QFont::insertSubstitutions(QStringLiteral("Arial"), {arialMetrics, QStringLiteral("Arimo"), korean});
        QFont::insertSubstitutions(QStringLiteral("Visitor TT2 BRK"), {arialMetrics, korean});
    });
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
    installFontSubstitutes();
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(fontWeight(weight));
    if (height < 0) {
        // The character height: the em, which is what Qt calls the pixel size.
        font.setPixelSize(-height);
    } else if (height > 0) {
        // The cell height: measured once per face, weight and height. A cell another thread
        // is measuring is waited for; the others are measured meanwhile.
        static std::mutex lock;
        static std::map<std::tuple<QString, int, int>, std::shared_future<int>> pixelSizes;
        const auto key = std::make_tuple(face, static_cast<int>(font.weight()), height);
        std::optional<std::promise<int>> measuring;
        std::shared_future<int> pixels;
        {
            const std::scoped_lock guard(lock);
            auto found = pixelSizes.find(key);
            if (found == pixelSizes.end()) {
                measuring.emplace();
                found = pixelSizes.emplace(key, measuring->get_future().share()).first;
            }
            pixels = found->second;
        }
        if (measuring)
            measuring->set_value(pixelSizeForCell(font, height));
        font.setPixelSize(pixels.get());
    }
    return font;
}

QFont fontFittingWidth(QFont font, const QString& text, int width) {
    constexpr int smallest = 6;
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    font.setPixelSize(pixels);
    // Measured as a drawn line is laid out, which may take a pixel more than the advance.
    const auto needed = [&text](const QFont& candidate) {
        return QFontMetrics(candidate)
            .boundingRect(QRect(0, 0, 1 << 16, 1 << 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          text)
            .width();
    };
    while (pixels > smallest && needed(font) > width)
        font.setPixelSize(--pixels);
    return font;
}

QString uiFontFace() {
    installFontSubstitutes();
    return GetUiLangId() == platform::LANGID_KOREAN ? QStringLiteral("Visitor TT2 BRK")
                                                    : QStringLiteral("Arial");
}

QColor colorFromRef(COLORREF colour, int alpha) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha);
}
