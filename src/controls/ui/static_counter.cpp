/*
 * Implements the seven-segment counter: the layout helpers turn the text into cells, and each
 * cell's segment mask is stroked as lines, over all segments in a dimmed colour where the cell
 * asks for it. A float value changes with horizontal drags, by whole units with the left button
 * and hundredths with the right, or by a click without movement that steps it down (left) or up
 * (right). Each change is clamped to 0..100 and shown again through Display, which rewrites the
 * text; SetText alone leaves the value untouched.
 */
#include "controls/ui/static_counter.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

CStaticCounter::CStaticCounter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CStaticCounter::SetText(const QString& text) {
    m_text = text;
    update();
}

void CStaticCounter::Display(int value) {
    m_bFloatMode = false;
    // %.3d pads to three digits: 7 shows as 007, 1234 stays 1234 and -5 shows as -005.
    m_text = QString::asprintf("%.3d", value);
    update();
}

void CStaticCounter::Display(float value) {
    m_bFloatMode = true;
    SetText(QString::asprintf("%.2f", static_cast<double>(value)));
}

QColor CStaticCounter::DimColour() const {
    return QColor(m_clrSegment.red() / 3, m_clrSegment.green() / 3, m_clrSegment.blue() / 3);
}

void CStaticCounter::paintEvent(QPaintEvent*) {
    const QRect client = rect();
    // The metrics come from the height at the first paint only; later resizes or strip changes do
    // not alter them.
    if (!m_bMetricsDone) {
        m_metrics = counter::metricsFor(client.height(), m_bShowBottomStrip, m_nBottomStripHeight);
        m_bMetricsDone = true;
    }
    QPainter painter(this);
    painter.fillRect(client, m_clrBackground);

    auto drawMask = [&](unsigned mask, int x, const QColor& colour) {
        painter.setPen(QPen(colour, m_metrics.thickness, Qt::SolidLine, Qt::FlatCap));
        for (const counter::Line& line : counter::segmentLines(mask, x, m_metrics))
            painter.drawLine(line.x1, line.y1, line.x2, line.y2);
    };
    for (const counter::Cell& cell :
         counter::layout(m_text, m_metrics, m_nMinimumCharacters, m_bShowDimmed)) {
        // All segments in a third of the segment colour first, so the lit segments are drawn over
        // them.
        if (cell.dimmed)
            drawMask(counter::kMaskAll, cell.x, DimColour());
        if (cell.mask != 0)
            drawMask(cell.mask, cell.x, m_clrSegment);
    }

    if (m_bShowBottomStrip) {
        // The strip takes the bottom rows over the digits; dark top and left edges with light
        // bottom and right edges give it a sunken look.
        const QRect strip(client.left(), client.bottom() + 1 - m_nBottomStripHeight, client.width(),
                          m_nBottomStripHeight);
        painter.fillRect(strip, palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(strip.topLeft(), strip.topRight());
        painter.drawLine(strip.topLeft(), strip.bottomLeft());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(strip.bottomLeft(), strip.bottomRight());
        painter.drawLine(strip.topRight(), strip.bottomRight());
    }
}

void CStaticCounter::ShowValue() {
    // In whole-number mode the value shows truncated toward zero: 42.9 shows as 042 while the
    // stored value stays 42.9.
    if (m_bFloatMode)
        Display(m_fValue);
    else
        Display(static_cast<int>(std::trunc(m_fValue)));
}

void CStaticCounter::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_bLeftDrag = true;
    else if (event->button() == Qt::RightButton)
        m_bRightDrag = true;
    else
        return;
    m_nDragStartX = event->position().toPoint().x();
    // The grab sends the moves and the release here even when the pointer leaves the control.
    grabMouse();
}

void CStaticCounter::mouseMoveEvent(QMouseEvent* event) {
    // Without a press, or when not adjustable, a move changes nothing, not even the last move's
    // delta.
    if (!(m_bLeftDrag || m_bRightDrag) || !m_bAdjustable)
        return;
    const int x = event->position().toPoint().x();
    const int dx = x - m_nDragStartX;
    m_nLastMoveX = dx;
    m_nDragStartX = x;
    // The delta is per event, since the start x moves along: a right-button drag of 30 pixels adds
    // 0.3.
    m_fValue += m_bLeftDrag ? static_cast<float>(dx) : static_cast<float>(dx) / 100.0f;
    m_fValue = std::clamp(m_fValue, m_fMin, m_fMax);
    ShowValue();
}

void CStaticCounter::mouseReleaseEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    if (!left && event->button() != Qt::RightButton)
        return;
    releaseMouse();
    // A release counts as a click when the last move had no horizontal change: left subtracts a
    // step and right adds one, 0.01 in float mode, else 1.
    if (m_nLastMoveX == 0 && m_bAdjustable) {
        const float step = m_bFloatMode ? 0.01f : 1.0f;
        m_fValue = std::clamp(left ? m_fValue - step : m_fValue + step, m_fMin, m_fMax);
        ShowValue();
    }
    m_nLastMoveX = 0;
    (left ? m_bLeftDrag : m_bRightDrag) = false;
}
