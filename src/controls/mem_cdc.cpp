/*
 * Backs CMemCDC: the constructor sizes a transparent premultiplied image to the area in device
 * pixels and starts painting on it, and the destructor ends painting and copies the image onto the
 * target at the area's corner.
 */
#include "controls/mem_cdc.h"

#include <QPaintDevice>

namespace {

QRect clipBox(QPainter* target) {
    if (target->hasClipping())
        return target->clipBoundingRect().toAlignedRect();
    const QPaintDevice* device = target->device();
    if (device == nullptr)
        return {};
    // With no clip, the device's whole rectangle is mapped back through the inverse transform, so
    // the box is in the painter's logical coordinates.
    return target->transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
}

} // namespace

CMemCDC::CMemCDC(QPainter* target, const QRect& area) : m_pDC(target) {
    m_rect = area.isNull() ? clipBox(target) : area.normalized();
    const qreal ratio = target->device() != nullptr ? target->device()->devicePixelRatioF() : 1.0;
    // Scaled by the pixel ratio, so a 100x40 area at ratio 2 gets 200x80 pixels; never below 1x1.
    m_bitmap = QImage((QSizeF(m_rect.size()) * ratio).toSize().expandedTo(QSize(1, 1)),
                      QImage::Format_ARGB32_Premultiplied);
    m_bitmap.setDevicePixelRatio(ratio);
    m_bitmap.fill(Qt::transparent);
    begin(&m_bitmap);
    // Drawing at the area's logical coordinates lands where it would on the target.
    translate(-m_rect.topLeft());
}

CMemCDC::~CMemCDC() {
    end();
    if (m_pDC != nullptr && m_pDC->isActive() && !m_rect.isEmpty())
        m_pDC->drawImage(m_rect.topLeft(), m_bitmap);
}
