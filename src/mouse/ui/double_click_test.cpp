/*
 * A tile widget that flips its toggled flag on each left-button double click, as Qt recognises
 * one, and then repaints. Each paint draws the dark tile onto black as a background and lays the
 * picture the flag selects over it.
 */
#include "mouse/ui/double_click_test.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The light tile reading TEST, and the same tile dark, which is also the tile's background.
constexpr UINT kLightTilePicture = 454;
constexpr UINT kDarkTilePicture = 453;

} // namespace

CDoubleClickTest::CDoubleClickTest(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DoubleClickTest"));
    setCursor(Qt::PointingHandCursor);
}

UINT CDoubleClickTest::ShownPictureId() const {
    return m_toggled ? kDarkTilePicture : kLightTilePicture;
}

void CDoubleClickTest::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_toggled = !m_toggled;
    update();
}

void CDoubleClickTest::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_background.SetId(kDarkTilePicture);
    drawOnBlack(painter, m_background.Image());
    m_picture.SetId(ShownPictureId());
    painter.drawImage(0, 0, m_picture.Image());
}
