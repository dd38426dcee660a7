#include "mouse/ui/mouse_update_popup.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

CUpateInfo::CUpateInfo(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(owner),
      m_message(QStringLiteral("업데이트 중입니다. 잠시만 기다리세요")) {
    setObjectName(QStringLiteral("CUpateInfo"));
    setFixedSize(kWidth, kHeight);
    m_background.SetId(533);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setGeometry(115, 143, 57, 23);
    connect(m_ok, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void CUpateInfo::ShowCentered(bool show) {
    const QRect area = m_owner != nullptr ? m_owner->window()->geometry() : QRect(0, 0, kWidth, kHeight);
    move(area.left() + area.width() / 2 - kWidth / 2, area.top() + area.height() / 2 - kHeight / 2);
    setVisible(show);
    if (show)
        raise();
}

void CUpateInfo::SetMessage(const QString& text, bool showOk) {
    m_message = text;
    m_ok->setVisible(showOk);
    update();
}

bool CUpateInfo::IsOkShown() const {
    return !m_ok->isHidden();
}

void CUpateInfo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x17, 0x17, 0x17));
    painter.drawImage(0, 0, m_background.Image());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // One line, cut at the right edge.
    painter.drawText(QPoint(26, 74 + 14), m_message);
}

void CUpateInfo::mousePressEvent(QMouseEvent* event) {
    m_dragStart = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CUpateInfo::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragStart);
}
