#include "controls/ui/gdip_button.h"

#include "controls/draw_text.h"
#include "controls/gdiplus_bitmap.h"
#include "controls/mem_cdc.h"
#include "platform/resource_images.h"
#include "platform/window_timers.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The colour matrices of the hover and grey looks, applied to straight (not
// premultiplied) colour on the 0..1 scale; alpha stays.
QImage brightened(const QImage& face) {
    QImage image = face.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const auto channel = [](int value) {
                const double result = 1.05 * value / 255.0 + 0.05;
                return static_cast<int>(std::lround(std::clamp(result, 0.0, 1.0) * 255.0));
            };
            const QRgb pixel = line[x];
            line[x] =
                qRgba(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)), qAlpha(pixel));
        }
    }
    return image;
}

QImage greyed(const QImage& face) {
    QImage image = face.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const double grey = 0.3 * qRed(pixel) + 0.59 * qGreen(pixel) + 0.11 * qBlue(pixel);
            const int value = static_cast<int>(std::lround(std::clamp(grey, 0.0, 255.0)));
            line[x] = qRgba(value, value, value, qAlpha(pixel));
        }
    }
    return image;
}

QString toolTipHtml(const QString& text) {
    // The text may come from a device or a file: it is shown as text, never as markup.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return QStringLiteral("<div style=\"background-color:#000000; color:#ffffff;\">%1</div>").arg(escaped);
}

} // namespace

CGdipButton::CGdipButton(QWidget* parent)
    : QAbstractButton(parent), m_timers(new platform::WindowTimers(this, [this](UINT id) { OnTimer(id); })) {
    setAttribute(Qt::WA_Hover);
    // Connected first, so the button has flipped its check before the owner hears of it.
    connect(this, &QAbstractButton::clicked, this, &CGdipButton::OnClicked);
}

CGdipButton::~CGdipButton() {
    if (m_bHot && QToolTip::isVisible())
        QToolTip::hideText();
}

void CGdipButton::SetCaption(const QString& text, UINT format, COLORREF colour) {
    m_strCaption = text;
    m_nTextFormat = format;
    m_crCaption = colour;
    update();
}

void CGdipButton::SetCaptionFont(const QString& text, const QFont& font, UINT format, COLORREF colour) {
    m_strFontCaption = text;
    m_lfFontCaption = font;
    m_nTextFormat = format;
    m_crCaption = colour;
    update();
}

void CGdipButton::SetUpperText(const QString& text, const QFont& font, UINT format, COLORREF colour) {
    m_strUpperText = text;
    m_lfUpperText = font;
    m_nTextFormat = format;
    m_crUpperText = colour;
    m_nIconId = 0;
    m_pIconType.clear();
    update();
}

void CGdipButton::SetLowerText(const QString& text, const QFont& font, UINT format, COLORREF colour) {
    m_strLowerText = text;
    m_lfLowerText = font;
    m_nTextFormat = format;
    m_crLowerText = colour;
    m_nIcon2Id = 0;
    m_pIcon2Type.clear();
    update();
}

void CGdipButton::SetOverlayImage(UINT id) {
    m_nOverlayId = id;
    m_nOverlayX = 0;
    m_nOverlayY = 0;
    m_nOverlayWidth = 0;
    m_nOverlayHeight = 0;
    update();
}

void CGdipButton::SetCheckedLook(bool checked) {
    if (!m_bHasCheckedImage)
        return;
    m_bCheckedLook = checked;
    if (!checked)
        m_nCheck = false;
    m_pCurrentImage = checked ? &m_dcCheckedNormal : &m_dcNormal;
    update();
}

void CGdipButton::SetBackground(const QImage& parentPicture, const QPoint& origin) {
    const qreal ratio = parentPicture.devicePixelRatio();
    const QRect area(geometry().topLeft() - origin, size());
    const QRect pixels(QPointF(area.topLeft() * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize());
    m_dcBackground = parentPicture.copy(pixels).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_dcBackground.setDevicePixelRatio(ratio);
}

void CGdipButton::SetBackground(const CMemCDC& parentPicture) {
    SetBackground(parentPicture.Surface(), parentPicture.Rect().topLeft());
}

void CGdipButton::ResetStateImages() {
    for (QImage* image : {&m_dcNormal, &m_dcPressed, &m_dcHot, &m_dcCheckedNormal, &m_dcCheckedPressed,
                          &m_dcCheckedHot, &m_dcDisabled})
        *image = QImage();
    m_pCurrentImage = nullptr;
    m_bImagesBuilt = false;
    update();
}

void CGdipButton::SetToolTipText(const QString& text, bool activate) {
    if (text.isEmpty())
        return;
    m_strToolTip = text;
    if (activate && m_bHot)
        ShowToolTip();
    else if (!activate && m_bHot)
        QToolTip::hideText();
}

void CGdipButton::ShowToolTip() {
    if (m_strToolTip.isEmpty())
        return;
    const QPoint below = mapToGlobal(QPoint(width() / 2, height()));
    QToolTip::showText(below, toolTipHtml(m_strToolTip), this, rect());
}

void CGdipButton::SetCheck(int state) {
    if (!m_bToggle)
        return;
    m_nCheck = state == 1 || state == 2;
    update();
}

void CGdipButton::PaintBackground(QPainter* painter) const {
    if (!m_dcBackground.isNull())
        painter->drawImage(QRect(QPoint(0, 0), size()), m_dcBackground);
}

void CGdipButton::BuildStateImages() {
    if (m_bImagesBuilt || m_nImageId == 0)
        return;
    CGdiPlusBitmapResource face;
    CGdiPlusBitmapResource checkedFace;
    // A face that cannot be loaded gives no images rather than images of nothing.
    if (!face.Load(m_nImageId, m_pImageType.isEmpty() ? QStringLiteral("PNG") : m_pImageType))
        return;
    if (m_nCheckedImageId != 0)
        checkedFace.Load(m_nCheckedImageId,
                         m_pCheckedImageType.isEmpty() ? QStringLiteral("PNG") : m_pCheckedImageType);

    const QSize client = size();
    const QImage& faceImage = *face.Bitmap();
    const QRect faceRect(QPoint(0, 0), faceImage.size());
    const auto build = [&](const QImage& source, const QRect& target, const QRect& sourceRect) {
        QImage image(client, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        PaintBackground(&painter);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, source, sourceRect);
        return image;
    };
    const QRect whole(QPoint(0, 0), client);
    if (m_dcNormal.isNull()) {
        m_dcNormal = build(faceImage, whole, faceRect);
        m_dcPressed = build(faceImage, whole.translated(1, 1), faceRect);
        m_dcHot = build(brightened(faceImage), faceRect, faceRect);
        m_dcDisabled = build(greyed(faceImage), faceRect, faceRect);
    }
    if (m_dcCheckedNormal.isNull() && m_bHasCheckedImage && checkedFace.IsLoaded()) {
        const QImage& checked = *checkedFace.Bitmap();
        const QRect checkedRect(QPoint(0, 0), checked.size());
        m_dcCheckedNormal = build(checked, whole, checkedRect);
        m_dcCheckedPressed = build(checked, whole.translated(1, 1), checkedRect);
        m_dcCheckedHot = build(brightened(checked), faceRect, faceRect);
    }
    if (m_pCurrentImage == nullptr)
        m_pCurrentImage = &m_dcNormal;
    m_bImagesBuilt = true;
}

void CGdipButton::ChooseImage() {
    if (m_bDisabledLook) {
        m_pCurrentImage = &m_dcDisabled;
        return;
    }
    const bool checked = m_bCheckedLook;
    if (isDown())
        m_pCurrentImage = checked ? &m_dcCheckedPressed : &m_dcPressed;
    else if (m_bHot)
        m_pCurrentImage = checked ? &m_dcCheckedHot : &m_dcHot;
    else
        m_pCurrentImage = checked ? &m_dcCheckedNormal : &m_dcNormal;
}

void CGdipButton::PaintFace(QPainter* painter) {
    const int w = width();
    const int h = height();
    const QRect client(0, 0, w, h);
    if (m_pCurrentImage != nullptr && !m_pCurrentImage->isNull())
        painter->drawImage(client, *m_pCurrentImage);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QFont defaultFont = makeFont(12, 700, QStringLiteral("Arial"));
    painter->setFont(defaultFont);

    if (m_nIconId != 0) {
        const QImage icon = platform::loadPngResource(m_nIconId);
        if (!icon.isNull())
            painter->drawImage(QPoint(w / 4 + w / 2 - icon.width() / 2, h / 4 - icon.height() / 2), icon);
    }
    if (m_nIcon2Id != 0) {
        const QImage icon = platform::loadPngResource(m_nIcon2Id);
        if (!icon.isNull())
            painter->drawImage(QPoint(w / 2 - icon.width() / 2, 2 * (h / 3) - icon.height() / 2), icon);
    }
    if (m_nOverlayId != 0) {
        if (m_nOverlayWidth == 0)
            m_nOverlayWidth = w;
        if (m_nOverlayHeight == 0)
            m_nOverlayHeight = h;
        DrawPngResourceRect(painter, m_nOverlayX, m_nOverlayY, m_nOverlayWidth, m_nOverlayHeight,
                            m_nOverlayId);
    } else {
        if (!m_strCaption.isEmpty()) {
            painter->setPen(colorFromRef(m_crCaption));
            DrawTextFormat(*painter, m_strCaption, client, m_nTextFormat);
        }
        if (!m_strFontCaption.isEmpty()) {
            painter->setFont(m_lfFontCaption);
            painter->setPen(colorFromRef(m_crCaption));
            DrawTextFormat(*painter, m_strFontCaption, client, m_nTextFormat);
            painter->setFont(defaultFont);
        }
    }
    if (m_crTint != 0)
        painter->fillRect(client, colorFromRef(m_crTint, 0x32));
    const auto regionText = [&](const QString& text, const QFont& font, COLORREF colour, const QRect& area) {
        if (text.isEmpty())
            return;
        painter->setFont(font);
        painter->setPen(colorFromRef(colour));
        DrawTextFormat(*painter, text, area, m_nTextFormat);
    };
    regionText(m_strCornerText, m_lfCornerText, m_crCornerText, QRect(0, 0, w / 3, h / 3));
    regionText(m_strUpperText, m_lfUpperText, m_crUpperText, QRect(w / 3, 0, w - w / 3, h / 3));
    regionText(m_strLowerText, m_lfLowerText, m_crLowerText, QRect(0, h / 3, w, h - h / 3));
    if (m_nCheck && !m_bCheckedLook) {
        painter->setPen(QPen(QColor(255, 0, 0), 3));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(0, 0, w, h));
    }
    painter->restore();
}

void CGdipButton::paintEvent(QPaintEvent*) {
    BuildStateImages();
    ChooseImage();
    QPainter painter(this);
    PaintFace(&painter);
}

bool CGdipButton::event(QEvent* event) {
    // The button shows its own tooltip; Qt's delayed one would replace it with nothing.
    if (event->type() == QEvent::ToolTip) {
        if (m_bHot)
            ShowToolTip();
        return true;
    }
    return QAbstractButton::event(event);
}

void CGdipButton::enterEvent(QEnterEvent* event) {
    m_bTracking = true;
    m_bHot = true;
    if (m_bNoHandCursor)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    update();
    SetToolTipText(m_strToolTip, true);
    QAbstractButton::enterEvent(event);
}

void CGdipButton::leaveEvent(QEvent* event) {
    m_bTracking = false;
    m_bHot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CGdipButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_bHeld = true;
        if (m_bAutoRepeat)
            m_timers->SetTimer(kRepeatTimer, kFirstRepeatMs);
    }
    QAbstractButton::mousePressEvent(event);
}

void CGdipButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_bHeld = false;
        m_nRepeatTicks = 0;
        if (m_bAutoRepeat)
            m_timers->KillTimer(kRepeatTimer);
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CGdipButton::hideEvent(QHideEvent* event) {
    StopHolding();
    QAbstractButton::hideEvent(event);
}

void CGdipButton::changeEvent(QEvent* event) {
    // A hidden or disabled button never receives the release that would stop its repeats.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        StopHolding();
    QAbstractButton::changeEvent(event);
}

void CGdipButton::StopHolding() {
    m_bHeld = false;
    m_nRepeatTicks = 0;
    m_timers->KillTimer(kRepeatTimer);
}

void CGdipButton::OnTimer(UINT id) {
    if (id != kRepeatTimer)
        return;
    if (!m_bHeld) {
        m_timers->KillTimer(kRepeatTimer);
        return;
    }
    ++m_nRepeatTicks;
    m_timers->SetTimer(kRepeatTimer, m_nRepeatTicks <= kSlowRepeats ? kRepeatMs : kFastRepeatMs);
    // A repeat reaches the owner as a click does, without flipping the check.
    m_bRepeating = true;
    emit clicked(m_nCheck);
    m_bRepeating = false;
}

void CGdipButton::OnClicked() {
    if (m_bRepeating)
        return;
    setFocus(Qt::MouseFocusReason);
    if (m_bToggle) {
        m_nCheck = !m_nCheck;
        update();
    }
}

QSize CGdipButton::sizeHint() const {
    const QImage face = platform::loadPngResource(m_nImageId);
    return face.isNull() ? QSize(75, 23) : face.size();
}
