/*
 * Implements a picture held only while needed: Image() fetches the shared skin face by id on first
 * use, SetId and a hide of the watched widget drop it, and the next Image() fetches it again.
 */
#include "controls/ui/shown_picture.h"

#include "controls/skin_faces.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

ShownPicture::ShownPicture(QWidget* widget, UINT id) : m_id(id) {
    widget->installEventFilter(this);
}

ShownPicture::~ShownPicture() = default;

void ShownPicture::SetId(UINT id) {
    if (id == m_id)
        return;
    m_id = id;
    m_face.reset();
}

const QImage& ShownPicture::Image() {
    // Static, so the returned reference stays valid when no face can be had.
    static const QImage none;
    if (!m_face)
        m_face = sharedSkinFace(m_id);
    return m_face ? m_face->Plain() : none;
}

QSize ShownPicture::Size() const {
    return m_face ? m_face->Size() : skinImageSize(m_id);
}

void ShownPicture::Release() {
    m_face.reset();
}

bool ShownPicture::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Hide)
        Release();
    return false;
}

void drawOnBlack(QPainter& painter, const QImage& picture) {
    const QPaintDevice* device = painter.device();
    const QRect whole = device != nullptr ? QRect(0, 0, device->width(), device->height()) : picture.rect();
    // Black goes under the picture when it cannot cover the device: a 100x50 picture on a 200x50
    // device leaves black at the right.
    if (picture.isNull() || picture.hasAlphaChannel() || !picture.rect().contains(whole))
        painter.fillRect(whole, Qt::black);
    if (!picture.isNull())
        painter.drawImage(QPoint(0, 0), picture);
}
