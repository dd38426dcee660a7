#include "controls/ui/test_num_pad.h"

#include "controls/draw_text.h"

#include <QPainter>

CTestNumPad::CTestNumPad(QWidget* parent) : QDialog(parent) {
    // A dialog is a window of its own unless told otherwise; the strip lies in its page.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

CTestNumPad::~CTestNumPad() = default;

bool CTestNumPad::OnInitDialog() {
    m_stripImage.SetId(kStripImageId);
    return true;
}

void CTestNumPad::PaintStrip(QPainter* painter, int left, int top, int right, int bottom) {
    const QSize target(right - left, bottom - top);
    if (target.isEmpty())
        return;
    // The surface has the image's size and at least the target's, so that nothing of the
    // target is left unpainted.
    const QImage& strip = m_stripImage.Image();
    const QSize size = strip.isNull() ? target : strip.size().expandedTo(target);
    QImage surface(size, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::black);
    {
        QPainter memory(&surface);
        if (!strip.isNull())
            memory.drawImage(0, 0, strip);
        memory.setFont(makeFont(20, 700, uiFontFace()));
        // The fill covers the image over the client area.
        const QRect client = rect().isEmpty() ? QRect(QPoint(0, 0), target) : rect();
        memory.fillRect(client, colorFromRef(m_crFill));
        if (m_bShowText && !m_strText.isEmpty()) {
            memory.setPen(colorFromRef(kTextColour));
            DrawTextFormat(memory, m_strText, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    painter->drawImage(QPoint(left, top), surface, QRect(QPoint(0, 0), target));
}

void CTestNumPad::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect client = rect();
    PaintStrip(&painter, client.left(), client.top(), client.right() + 1, client.bottom() + 1);
}
