#include "controls/draw_text.h"

#include "platform/language.h"

#include <cstdlib>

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

QFont makeFont(int height, int weight, const QString& face) {
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    if (height != 0)
        font.setPixelSize(std::abs(height));
    font.setWeight(weight >= 700 ? QFont::Bold : weight >= 600 ? QFont::DemiBold : QFont::Normal);
    return font;
}

QString uiFontFace() {
    return GetUiLangId() == platform::LANGID_KOREAN ? QStringLiteral("Visitor TT2 BRK")
                                                    : QStringLiteral("Arial");
}

QColor colorFromRef(COLORREF colour, int alpha) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha);
}
