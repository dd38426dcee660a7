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
    m_toggled = !m_toggled;
    update();
}

void CDoubleClickTest::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Light with TEST on it, dark after a double click.
    painter.setPen(QPen(QColor(0x59, 0x60, 0x6e), 2));
    painter.setBrush(m_toggled ? QColor(0x2b, 0x2f, 0x38) : QColor(0xd8, 0xdc, 0xe2));
    painter.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 6, 6);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(m_toggled ? QColor(0x59, 0x60, 0x6e) : QColor(0x14, 0x16, 0x1b));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("TEST"));
}
