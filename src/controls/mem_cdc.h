#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

// Off-screen drawing over an area of a target: draw into this painter in the target's
// coordinates; the finished picture reaches the target in one copy when the object ends.
// The surface starts transparent, so a CMemCDC that draws nothing leaves the target as it
// was.
class CMemCDC : public QPainter {
public:
    // A null area means the target's clip box (its whole device when it clips nothing).
    CMemCDC(QPainter* target, const QRect& area = QRect());
    ~CMemCDC();
    CMemCDC(const CMemCDC&) = delete;
    CMemCDC& operator=(const CMemCDC&) = delete;

    // The area in the target's coordinates, and the surface that covers it.
    const QRect& Rect() const { return m_rect; }
    const QImage& Surface() const { return m_bitmap; }

private:
    QImage m_bitmap;
    QPainter* m_pDC;
    QRect m_rect;
};
