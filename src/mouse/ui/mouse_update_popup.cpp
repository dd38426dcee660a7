#include "mouse/ui/mouse_update_popup.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "platform/command_ids.h"
#include "platform/resource_images.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMessageFontHeight = 14;
constexpr int kSmallestFontHeight = 10;
constexpr UINT kMessageFormat = DT_LEFT | DT_TOP | DT_WORDBREAK;

} // namespace

CUpateInfo::CUpateInfo(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(owner),
      m_message(QStringLiteral("업데이트 중입니다. 잠시만 기다리세요")) {
    setObjectName(QStringLiteral("CUpateInfo"));
    setFixedSize(kWidth, kHeight);
    m_background.SetId(kPanelPicture);
    m_ok = new CGdipButton(this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->SetDlgCtrlID(IDOK);
    ButtonLook look;
    look.imageId = kOkFace;
    m_ok->SetLook(look);
    m_ok->setGeometry(115, 143, 57, 23);
    m_ok->SetBackgroundPicture(kPanelPicture);
    connect(m_ok, &QAbstractButton::clicked, this, &QWidget::hide);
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
    painter.setPen(Qt::white);
    const QRect box = MessageBox();
    // One line of 244 pixels holds about a third of the longer messages (the refused-file
    // text, the reasons of a failed update): they wrap, and a message that still needs more
    // lines than the box holds is set smaller.
    for (int height = kMessageFontHeight;; --height) {
        painter.setFont(makeFont(height, 700, uiFontFace()));
        const QRect needed = painter.boundingRect(box, textFlags(kMessageFormat), m_message);
        if (needed.height() <= box.height() || height <= kSmallestFontHeight)
            break;
    }
    DrawTextFormat(painter, m_message, box, kMessageFormat);
}

QRect CUpateInfo::MessageBox() const {
    // From the message's corner to the popup's right margin, down to the OK button when it
    // shows and else to the popup's bottom margin.
    constexpr int left = 26;
    constexpr int top = 74;
    const int bottom = IsOkShown() ? m_ok->geometry().top() - 4 : kHeight - 8;
    return QRect(QPoint(left, top), QPoint(kWidth - left, bottom));
}

void CUpateInfo::mousePressEvent(QMouseEvent* event) {
    m_dragStart = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CUpateInfo::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragStart);
}
