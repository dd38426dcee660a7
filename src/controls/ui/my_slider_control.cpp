/*
 * Implements a skinned horizontal trackbar: the range, position, line size and page size are kept
 * here, with the position clamped into the range, while the thumb's rectangle and the mapping from
 * x to position come from the slider helpers via Metrics(). Mouse presses and drags go through
 * SetPosFromX, which clamps, takes the focus and posts hScroll; the button's release posts
 * releasedCapture after them. Keys go through KeyMove, which emits hScroll at once, and the key's
 * release emits TB_ENDTRACK. Painting buffers the background and channel over the whole control,
 * then the thumb in a second buffer over its own rectangle.
 */
#include "controls/ui/my_slider_control.h"

#include "controls/gdiplus_bitmap.h"
#include "controls/mem_cdc.h"
#include "controls/ui/shown_picture.h"
#include "platform/resource_images.h"

#include <algorithm>
#include <cstdint>

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

CMySliderControl::CMySliderControl(QWidget* parent) : QWidget(parent) {
    // Clicks must not take the focus on their own: a click on the thumb leaves it alone.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

CMySliderControl::~CMySliderControl() = default;

void CMySliderControl::SetChannelImage(UINT channelPngId, UINT /*reserved*/) {
    m_nChannelImageId = channelPngId;
    // The thumb always comes from the fixed resource id, whatever channel id is passed; until this
    // is called the thumb width stays 0 and no thumb is drawn.
    m_thumb = platform::loadPngResource(kThumbImageId);
    // A missing thumb leaves the width 0, as a failed conversion does.
    m_nThumbWidth = m_thumb.isNull() ? 0 : m_thumb.width();
    update();
}

void CMySliderControl::SetRange(int minimum, int maximum, bool redraw) {
    // The page size becomes a fifth of the range's width, at least 1: 0..100 gives 20, 0..3 gives
    // 1, and an inverted range gives 1.
    m_nMin = minimum;
    m_nMax = maximum;
    // In 64 bits: the width of the range need not fit an int.
    m_nPageSize = static_cast<int>(
        std::clamp<std::int64_t>((static_cast<std::int64_t>(maximum) - minimum) / 5, 1, INT32_MAX));
    // The upper bound max(min, max) keeps std::clamp's lower bound no higher than its upper one;
    // with min 10 and max 5 the position is pinned at 10.
    m_nPos = std::clamp(m_nPos, m_nMin, std::max(m_nMin, m_nMax));
    if (redraw)
        update();
}

void CMySliderControl::SetRangeMin(int minimum, bool redraw) {
    SetRange(minimum, m_nMax, redraw);
}

void CMySliderControl::SetRangeMax(int maximum, bool redraw) {
    SetRange(m_nMin, maximum, redraw);
}

void CMySliderControl::SetPos(int position) {
    // Repaints but emits nothing; only the mouse and key paths notify the owner.
    m_nPos = std::clamp(position, m_nMin, std::max(m_nMin, m_nMax));
    update();
}

slider::Metrics CMySliderControl::Metrics() const {
    // A snapshot of the current size, thumb width and range, so the thumb rectangle and the x
    // mapping follow resizes and range changes.
    return {width(), height(), m_nThumbWidth, m_nMin, m_nMax};
}

QRect CMySliderControl::GetThumbRect() const {
    return slider::ThumbRect(Metrics(), m_nPos);
}

void CMySliderControl::SetPosFromX(int x) {
    SetPos(slider::PosFromX(Metrics(), x));
    // The focus is taken here, not by the focus policy, so that after a click or drag the keys
    // move the trackbar.
    setFocus(Qt::MouseFocusReason);
    // Posts the clamped position even when it did not change.
    PostScroll(TB_THUMBPOSITION, m_nPos);
}

void CMySliderControl::PostScroll(UINT code, int position) {
    // Posted, not sent: the owner hears of it after the mouse event has been handled.
    QMetaObject::invokeMethod(
        this, [this, code, position] { emit hScroll(code, position); }, Qt::QueuedConnection);
}

void CMySliderControl::DrawThumb(QPainter* painter) {
    const QRect thumb = GetThumbRect();
    CMemCDC buffer(painter, thumb);
    buffer.setRenderHint(QPainter::SmoothPixmapTransform);
    // The channel under the thumb first, then the thumb blended over it; the thumb's top
    // is the control's top.
    if (m_nChannelImageId != 0)
        DrawPngResource(&buffer, 0, 0, m_nChannelImageId);
    if (!m_thumb.isNull())
        buffer.drawImage(thumb.left(), 0, m_thumb);
}

void CMySliderControl::SetBackgroundPicture(UINT pictureId) {
    if (m_background == nullptr)
        m_background = std::make_unique<ShownPicture>(this, pictureId);
    else
        m_background->SetId(pictureId);
    // The covered area is the geometry at this call; after a move or resize the control must call
    // this again to match the parent's picture.
    m_backgroundArea = geometry();
    update();
}

void CMySliderControl::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    {
        CMemCDC buffer(&painter, rect());
        if (m_background != nullptr)
            buffer.drawImage(QPoint(0, 0), m_background->Image(), m_backgroundArea);
        if (m_nChannelImageId != 0)
            DrawPngResource(&buffer, 0, 0, m_nChannelImageId);
    }
    // No thumb is drawn while its width is 0, that is before SetChannelImage or when the thumb PNG
    // failed to load.
    if (m_nThumbWidth > 0)
        DrawThumb(&painter);
}

void CMySliderControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Set even for a press on the thumb, so that its release still posts releasedCapture.
    m_bPressed = true;
    const QPoint point = event->position().toPoint();
    // A press on the thumb neither moves nor posts; only a following drag moves it.
    if (GetThumbRect().contains(point))
        return;
    SetPosFromX(point.x());
}

void CMySliderControl::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking is on, so every move repaints, with or without a button held.
    update();
    // The left button alone, and neither Shift nor Ctrl: anything else does not drag.
    const bool leftOnly = event->buttons() == Qt::LeftButton &&
                          (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) == 0;
    if (leftOnly)
        SetPosFromX(event->position().toPoint().x());
    QWidget::mouseMoveEvent(event);
}

void CMySliderControl::mouseReleaseEvent(QMouseEvent* event) {
    // A left release without an earlier left press in this control goes to the base class.
    if (event->button() == Qt::LeftButton && m_bPressed) {
        m_bPressed = false;
        // Posted after the positions, so the owner has seen the last one first.
        QMetaObject::invokeMethod(
            this, [this] { emit releasedCapture(); }, Qt::QueuedConnection);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CMySliderControl::KeyMove(UINT code, std::int64_t position) {
    // The sum is clamped to int first, so that INT32_MAX plus a line size of 1 does not wrap;
    // SetPos then clamps into the range.
    SetPos(static_cast<int>(std::clamp<std::int64_t>(position, INT32_MIN, INT32_MAX)));
    // Marks the key move so that the key's next real release sends TB_ENDTRACK.
    m_bKeyTracking = true;
    emit hScroll(code, m_nPos);
}

void CMySliderControl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Sums in 64 bits; Left and Up both decrease the position, Right and Down increase it.
        KeyMove(TB_LINEUP, std::int64_t{m_nPos} - m_nLineSize);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        KeyMove(TB_LINEDOWN, std::int64_t{m_nPos} + m_nLineSize);
        break;
    case Qt::Key_PageUp:
        KeyMove(TB_PAGEUP, std::int64_t{m_nPos} - m_nPageSize);
        break;
    case Qt::Key_PageDown:
        KeyMove(TB_PAGEDOWN, std::int64_t{m_nPos} + m_nPageSize);
        break;
    case Qt::Key_Home:
        // Home and End jump to the range's ends.
        KeyMove(TB_TOP, m_nMin);
        break;
    case Qt::Key_End:
        KeyMove(TB_BOTTOM, m_nMax);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CMySliderControl::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat releases come while a key is held, so only the real release ends the track.
    if (m_bKeyTracking && !event->isAutoRepeat()) {
        m_bKeyTracking = false;
        emit hScroll(TB_ENDTRACK, m_nPos);
        return;
    }
    QWidget::keyReleaseEvent(event);
}
