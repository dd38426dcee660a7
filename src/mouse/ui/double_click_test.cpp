#include "mouse/ui/double_click_test.h"

#include <QMouseEvent>
#include <QPainter>

CDoubleClickTest::CDoubleClickTest(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DoubleClickTest"));
    setCursor(Qt::PointingHandCursor);
}

void CDoubleClickTest::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_lit = !m_lit;
    update();
}

void CDoubleClickTest::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x59, 0x60, 0x6e), 2));
    painter.setBrush(m_lit ? QColor(0xc8, 0x10, 0x2e) : QColor(0x2b, 0x2f, 0x38));
    painter.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 6, 6);
}
