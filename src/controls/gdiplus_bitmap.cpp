/*
 * Loads PNG resources through platform::loadPngResource, either into a CGdiPlusBitmapResource that
 * keeps the decoded image or straight onto a painter; the two drawing calls decode the resource
 * again on every call.
 */
#include "controls/gdiplus_bitmap.h"

#include "platform/resource_images.h"

#include <QPainter>

bool CGdiPlusBitmapResource::Load(UINT id, const QString& type) {
    // Let go of first, before any check, so a failed load leaves the object empty rather than
    // still holding the image it had.
    m_pBitmap.reset();
    if (type.compare(QLatin1String("PNG"), Qt::CaseInsensitive) != 0)
        return false;
    QImage image = platform::loadPngResource(id);
    if (image.isNull())
        return false;
    m_pBitmap = std::make_unique<QImage>(std::move(image));
    return true;
}

void DrawPngResource(QPainter* graphics, int x, int y, UINT id) {
    const QImage image = platform::loadPngResource(id);
    if (graphics == nullptr || image.isNull())
        return;
    graphics->drawImage(QPoint(x, y), image);
}

void DrawPngResourceRect(QPainter* graphics, int x, int y, int width, int height, UINT id) {
    const QImage image = platform::loadPngResource(id);
    if (graphics == nullptr || image.isNull())
        return;
    graphics->drawImage(QRect(x, y, width, height), image);
}
