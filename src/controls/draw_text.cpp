#include "controls/draw_text.h"

#include "platform/language.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QThread>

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

// Face, weight (QFont's) and a height in pixels.
using CellKey = std::tuple<QString, int, int>;

// Line heights measured so far, by face, weight and pixel size: each takes a font engine, whose
// set-up asks the font configuration for its rendering options, and every cell of a face is
// searched near the sizes of the cells measured before it.
class LineHeights {
public:
    int At(const QFont& font, const QString& face, int pixels) {
        const auto key = std::make_tuple(face, static_cast<int>(font.weight()), pixels);
        {
            const std::scoped_lock guard(m_lock);
            if (const auto found = m_heights.find(key); found != m_heights.end())
                return found->second;
        }
        QFont sized(font);
        sized.setPixelSize(pixels);
        // A line's height is its own face's: the faces a text falls back on add nothing to it,
        // and finding them (a sort of every font) is left to the first text drawn.
        sized.setStyleStrategy(QFont::StyleStrategy(sized.styleStrategy() | QFont::NoFontMerging));
        const int height = QFontMetrics(sized).height();
        const std::scoped_lock guard(m_lock);
        m_heights.emplace(key, height);
        return height;
    }

    // The size the heights measured for the face and weight point to for cell; cell itself
    // when none was measured.
    int Guess(const QFont& font, const QString& face, int cell) {
        const int weight = static_cast<int>(font.weight());
        int guess = 0;
        const std::scoped_lock guard(m_lock);
        for (auto it = m_heights.lower_bound(std::make_tuple(face, weight, 0));
             it != m_heights.end() && std::get<0>(it->first) == face && std::get<1>(it->first) == weight;
             ++it) {
            if (it->second > 0)
                guess = std::max(guess, cell * std::get<2>(it->first) / it->second);
        }
        return guess > 0 ? std::min(guess, cell) : cell;
    }

private:
    std::mutex m_lock;
    std::map<CellKey, int> m_heights;
};

LineHeights& lineHeights() {
    static LineHeights heights;
    return heights;
}

// The largest pixel size at which a line of the font (ascent and descent) fits the cell.
int pixelSizeForCell(const QFont& font, const QString& face, int cellHeight) {
    LineHeights& heights = lineHeights();
    return largestPixelSizeForCell(cellHeight, heights.Guess(font, face, cellHeight),
                                   [&](int pixels) { return heights.At(font, face, pixels); });
}

struct CellSizes {
    std::mutex lock;
    std::map<CellKey, int> pixels;
    // The fonts made on the interface thread, copied out: a keyboard page asks for one for each
    // of its keys, and a font is made of several texts. Other threads' fonts are their own: a
    // font and its copies keep the text engines of the thread that last drew with them.
    std::map<CellKey, QFont> fonts;
};

CellSizes& cellSizes() {
    static CellSizes sizes;
    return sizes;
}

} // namespace

QFont makeFont(int height, int weight, const QString& face) {
    const CellKey key = std::make_tuple(face, static_cast<int>(fontWeight(weight)), height);
    const QCoreApplication* application = QCoreApplication::instance();
    const bool interfaceThread = application != nullptr && QThread::currentThread() == application->thread();
    CellSizes& sizes = cellSizes();
    if (interfaceThread) {
        const std::scoped_lock guard(sizes.lock);
        if (const auto made = sizes.fonts.find(key); made != sizes.fonts.end())
            return made->second;
    }
    installFontSubstitutes();
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(fontWeight(weight));
    if (height < 0) {
        // The character height: the em, which is what Qt calls the pixel size.
        font.setPixelSize(-height);
    } else if (height > 0) {
        // The cell height: measured once per face, weight and height.
        std::optional<int> pixels;
        {
            const std::scoped_lock guard(sizes.lock);
            if (const auto found = sizes.pixels.find(key); found != sizes.pixels.end())
                pixels = found->second;
        }
        if (!pixels) {
            pixels = pixelSizeForCell(font, face, height);
            const std::scoped_lock guard(sizes.lock);
            sizes.pixels.emplace(key, *pixels);
        }
        font.setPixelSize(*pixels);
    }
    if (interfaceThread) {
        const std::scoped_lock guard(sizes.lock);
        sizes.fonts.emplace(key, font);
    }
    return font;
}

QFont makeFont(const FontCell& cell) {
    return makeFont(cell.height, cell.weight, QString::fromLatin1(cell.face));
}

int largestPixelSizeForCell(int cell, int guess, const std::function<int(int pixels)>& lineHeightAt) {
    int pixels = std::clamp(guess, 1, std::max(cell, 1));
    if (lineHeightAt(pixels) <= cell) {
        while (pixels < cell && lineHeightAt(pixels + 1) <= cell)
            ++pixels;
        return pixels;
    }
    while (pixels > 1 && lineHeightAt(pixels) > cell)
        --pixels;
    return pixels;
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
