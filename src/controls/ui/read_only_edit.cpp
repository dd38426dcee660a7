/*
 * Implements the read-only edit by painting it wholly itself: the brush, once made, fills the
 * background, then the text is drawn in the fixed font and text colour with the edit's alignment.
 */
#include "controls/ui/read_only_edit.h"

#include "controls/draw_text.h"

#include <QPainter>

CReadOnlyEdit::CReadOnlyEdit(QWidget* parent) : QLineEdit(parent), m_font(EditFont()) {
    setReadOnly(true);
    setFrame(false);
    setFont(m_font);
}

CReadOnlyEdit::~CReadOnlyEdit() = default;

QFont CReadOnlyEdit::EditFont() {
    return makeFont(16, 700, uiFontFace());
}

void CReadOnlyEdit::CreateBackgroundBrush() {
    m_brBackground = QBrush(colorFromRef(m_crBackground));
    update();
}

void CReadOnlyEdit::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (m_brBackground.style() != Qt::NoBrush)
        painter.fillRect(rect(), m_brBackground);
    painter.setFont(m_font);
    painter.setPen(colorFromRef(m_crText));
    // One pixel of inset on each side keeps the text off the edges.
    const QRect area = rect().adjusted(1, 0, -1, 0);
    painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}
