/*
 * Paints a skinned button from shared PNG faces and layered texts, and adds hover tooltips,
 * auto-repeat and a check state to QAbstractButton. The setters change m_look and schedule a
 * repaint. paintEvent first builds or takes back the face images and holds the background
 * pictures. PaintFace then draws, in order, the state image over its background, the icons, the
 * overlay or the captions, the tint, the region texts and the check frame. A hide lets go of every
 * decoded image, and the next paint takes them again from the shared cache. One timer helper runs
 * both the tooltip delay and the repeat, and both reach OnTimer.
 */
#include "controls/ui/gdip_button.h"

#include "controls/draw_text.h"
#include "controls/mem_cdc.h"
#include "controls/skin_faces.h"
#include "platform/clock.h"
#include "platform/window_timers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QToolTip>

namespace {

// Draws the source area of an image into the target. Smooth scaling is asked for only where
// the sizes differ: Qt takes its slow transforming path for it even at the image's own size.
void drawImageInto(QPainter* painter, const QRect& target, const QImage& image, const QRect& source) {
    if (target.size() == source.size()) {
        painter->drawImage(target.topLeft(), image, source);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image, source);
    painter->restore();
}

void drawImageInto(QPainter* painter, const QRect& target, const QImage& image) {
    drawImageInto(painter, target, image, image.rect());
}

// Light text on black, as the pages' tooltip HTML expects (its values are white).
void useDarkToolTips() {
    QPalette palette = QToolTip::palette();
    // Returns early when the tooltip palette is already black, so repeated shows do not set it
    // again.
    if (palette.color(QPalette::ToolTipBase) == Qt::black)
        return;
    palette.setColor(QPalette::ToolTipBase, Qt::black);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    QToolTip::setPalette(palette);
}

} // namespace

CGdipButton::CGdipButton(QWidget* parent)
    : QAbstractButton(parent), m_timers(this, [this](UINT id) { OnTimer(id); }) {
    // Makes Qt repaint the button as the pointer enters and leaves it.
    setAttribute(Qt::WA_Hover);
    // Connected first, so the button has flipped its check before the owner hears of it.
    connect(this, &QAbstractButton::clicked, this, &CGdipButton::OnClicked);
}

CGdipButton::~CGdipButton() {
    // The tooltip is shared by all widgets, so it is hidden only when this button is the hot one.
    if (m_bHot && QToolTip::isVisible())
        QToolTip::hideText();
}

void CGdipButton::SetLook(const ButtonLook& look) {
    // Once the state images are built they keep their ids until ResetStateImages, so a changed
    // imageId shows only after that call.
    m_look = look;
    update();
}

// This caption is painted in the fixed font from makeFont. SetCaptionFont sets a second caption
// that has its own font.
void CGdipButton::SetCaption(const QString& text, UINT format, COLORREF colour) {
    m_look.caption = text;
    m_look.textFormat = format;
    m_look.captionColour = colour;
    update();
}

void CGdipButton::SetCaptionFont(const QString& text, const QFont& font, UINT format, COLORREF colour) {
    m_look.fontCaption = text;
    m_look.captionFont = font;
    m_look.textFormat = format;
    m_look.captionColour = colour;
    update();
}

// Upper text clears iconId, so the text takes the upper icon's place. The format is shared by
// every text on the button.
void CGdipButton::SetUpperText(const QString& text, const QFont& font, UINT format, COLORREF colour) {
    m_look.upperText = text;
    m_look.upperFont = font;
    m_look.textFormat = format;
    m_look.upperColour = colour;
    m_look.iconId = 0;
    update();
}

// Lower text clears icon2Id in the same way.
void CGdipButton::SetLowerText(const QString& text, const QFont& font, UINT format, COLORREF colour) {
    m_look.lowerText = text;
    m_look.lowerFont = font;
    m_look.textFormat = format;
    m_look.lowerColour = colour;
    m_look.icon2Id = 0;
    update();
}

// A zero size makes the overlay fill the client. PaintFace writes that size into the look at the
// next paint and keeps it afterwards.
void CGdipButton::SetOverlayImage(UINT id) {
    m_look.overlayId = id;
    m_look.overlayX = 0;
    m_look.overlayY = 0;
    m_look.overlayWidth = 0;
    m_look.overlayHeight = 0;
    update();
}

// Has no effect on a look without a checked image. Turning the look off also clears checked, which
// would otherwise draw the red frame.
void CGdipButton::SetCheckedLook(bool checked) {
    if (!m_look.hasCheckedImage)
        return;
    m_look.checkedLook = checked;
    if (!checked)
        m_look.checked = false;
    update();
}

void CGdipButton::SetBackground(const QImage& parentPicture, const QPoint& origin) {
    const qreal ratio = parentPicture.devicePixelRatio();
    const QRect area(geometry().topLeft() - origin, size());
    // Maps the button's area to device pixels. Example: ratio 2 and a 30×20 button at (10, 5) from
    // the origin give pixels (20, 10) with size 60×40.
    const QRect pixels(QPointF(area.topLeft() * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize());
    if (parentPicture.paintingActive()) {
        // A painter writes into the picture past its sharing: the area is copied.
        m_dcBackground = {parentPicture.copy(pixels), QRect(QPoint(0, 0), pixels.size()), 0, nullptr};
    } else {
        // Shared until the parent changes its picture, which then copies it.
        m_dcBackground = {parentPicture, pixels, 0, nullptr};
    }
}

void CGdipButton::SetBackground(const CMemCDC& parentPicture) {
    SetBackground(parentPicture.Surface(), parentPicture.Rect().topLeft());
}

void CGdipButton::SetBackgroundPicture(UINT pictureId, const QPoint& origin) {
    // Records only the id and the area; Picture::Hold loads the image at paint time.
    m_dcBackground = {QImage(), QRect(geometry().topLeft() - origin, size()), pictureId, nullptr};
}

void CGdipButton::Picture::Hold() {
    // Does nothing for a copied picture (skinId 0) or one already held. A copied picture is never
    // released either.
    if (skinId == 0 || skin)
        return;
    // If the id cannot be loaded, skin stays null and the next paint tries again.
    skin = sharedSkinFace(skinId);
    if (skin)
        image = skin->Plain();
}

void CGdipButton::Picture::Release() {
    if (skinId == 0)
        return;
    skin.reset();
    image = QImage();
}

void CGdipButton::ResetStateImages() {
    m_face.reset();
    m_checkedFace.reset();
    m_lookBackground = {};
    // Clearing the flag makes the next paint take the faces for the current imageId.
    m_bImagesBuilt = false;
    update();
}

void CGdipButton::SetToolTipText(const QString& text, bool activate) {
    // Empty text is ignored, so the tooltip cannot be cleared through this call.
    if (text.isEmpty())
        return;
    m_look.toolTip = text;
    if (!m_bHot)
        return;
    if (!activate) {
        m_timers.KillTimer(kToolTipTimer);
        QToolTip::hideText();
    } else if (m_bToolTipShown) {
        // The tip on screen follows the new text at once.
        ShowToolTip();
    } else if (!m_timers.IsRunning(kToolTipTimer)) {
        // The delay starts only if it is not already running, so repeated calls do not push the
        // tip back.
        m_timers.SetTimer(kToolTipTimer, kToolTipDelayMs);
    }
}

void CGdipButton::ShowToolTip() {
    m_timers.KillTimer(kToolTipTimer);
    if (m_look.toolTip.isEmpty())
        return;
    // The text is the owner's rich text; whatever came from outside in it is escaped already.
    useDarkToolTips();
    const QPoint below = mapToGlobal(QPoint(width() / 2, height()));
    // The tip is placed below the button's centre. Passing rect() ties it to the button's area,
    // and the show time is scaled by platform::Clock.
    QToolTip::showText(below, m_look.toolTip, this, rect(), platform::Clock::scaledMs(kToolTipShowMs));
    // SetToolTipText uses this flag to refresh a visible tip at once instead of starting a delay.
    m_bToolTipShown = QToolTip::isVisible();
}

void CGdipButton::SetCheck(int state) {
    if (!m_look.checkBox)
        return;
    // States 1 and 2 both count as checked, and any other value unchecks. The call is ignored
    // unless the look is a check box.
    m_look.checked = state == 1 || state == 2;
    update();
}

void CGdipButton::DrawPicture(QPainter* painter, const Picture& picture) const {
    if (!picture.image.isNull())
        drawImageInto(painter, QRect(QPoint(0, 0), size()), picture.image, picture.area);
}

void CGdipButton::PaintBackground(QPainter* painter) const {
    DrawPicture(painter, m_dcBackground);
}

void CGdipButton::BuildStateImages() {
    if (!m_bImagesBuilt) {
        if (m_look.imageId == 0)
            return;
        // A face that cannot be loaded gives no looks rather than looks of nothing.
        m_face = sharedSkinFace(m_look.imageId);
        if (!m_face)
            return;
        // The ids are remembered so that a button shown again takes back the same faces even if
        // m_look has changed meanwhile.
        m_builtImageId = m_look.imageId;
        // Without a checked image the id is 0, and sharedSkinFace returns null for it.
        m_builtCheckedImageId = m_look.hasCheckedImage ? m_look.checkedImageId : 0;
        m_checkedFace = sharedSkinFace(m_builtCheckedImageId);
        // The background is captured at build time. A later SetBackground changes only
        // m_dcBackground until ResetStateImages.
        m_lookBackground = m_dcBackground;
        m_bImagesBuilt = true;
        return;
    }
    // Let go of while the button was hidden: the same faces again.
    if (!m_face)
        m_face = sharedSkinFace(m_builtImageId);
    if (!m_checkedFace)
        m_checkedFace = sharedSkinFace(m_builtCheckedImageId);
}

CGdipButton::StateImage CGdipButton::ChooseImage() const {
    // The order of precedence is disabled, then pressed, then hot, then normal. Whether the
    // checked variant is chosen depends on checkedLook, not on checked.
    if (m_look.disabledLook)
        return StateImage::Disabled;
    const bool checked = m_look.checkedLook;
    if (isDown())
        return checked ? StateImage::CheckedPressed : StateImage::Pressed;
    if (m_bHot)
        return checked ? StateImage::CheckedHot : StateImage::Hot;
    return checked ? StateImage::CheckedNormal : StateImage::Normal;
}

void CGdipButton::PaintStateImage(QPainter* painter, StateImage image) const {
    const bool checked = image == StateImage::CheckedNormal || image == StateImage::CheckedPressed ||
                         image == StateImage::CheckedHot;
    const SkinFace* face = checked ? m_checkedFace.get() : m_face.get();
    // A look without its face shows nothing, not even the background.
    if (face == nullptr || m_face == nullptr)
        return;
    const QRect client(QPoint(0, 0), size());
    // The hover and grey looks keep the face's own size, that of the normal face.
    const QRect ownSize(QPoint(0, 0), m_face->Size());
    DrawPicture(painter, m_lookBackground);
    switch (image) {
    case StateImage::Normal:
    case StateImage::CheckedNormal:
        drawImageInto(painter, client, face->Plain());
        break;
    case StateImage::Pressed:
    case StateImage::CheckedPressed:
        // Pressed looks are drawn one pixel right and one pixel down.
        drawImageInto(painter, client.translated(1, 1), face->Plain());
        break;
    case StateImage::Hot:
    case StateImage::CheckedHot:
        // Hover and grey looks are drawn unscaled at the top left, while normal and pressed looks
        // are stretched to the client.
        drawImageInto(painter, ownSize, face->Brightened(), ownSize);
        break;
    case StateImage::Disabled:
        drawImageInto(painter, ownSize, face->Greyed(), ownSize);
        break;
    }
}

const SkinFace* CGdipButton::HeldImage::For(UINT wanted) {
    // Loads again when the id changes or when a non-zero id has no face, after a hide or a failed
    // load. Id 0 gives null.
    if (wanted != id || (wanted != 0 && !face)) {
        id = wanted;
        face = sharedSkinFace(wanted);
    }
    return face.get();
}

void CGdipButton::PaintFace(QPainter* painter) {
    const int w = width();
    const int h = height();
    const QRect client(0, 0, w, h);
    painter->save();
    // The state image needs BuildStateImages to have succeeded; the other layers are drawn
    // regardless.
    if (m_bImagesBuilt)
        PaintStateImage(painter, ChooseImage());

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    if (const SkinFace* icon = m_icon.For(m_look.iconId)) {
        const QSize size = icon->Size();
        // The upper icon is centred on (3w/4, h/4). Example: w 80 and h 60 give the centre (60,
        // 15).
        painter->drawImage(QPoint(w / 4 + w / 2 - size.width() / 2, h / 4 - size.height() / 2),
                           icon->Plain());
    }
    if (const SkinFace* icon = m_icon2.For(m_look.icon2Id)) {
        const QSize size = icon->Size();
        painter->drawImage(QPoint(w / 2 - size.width() / 2, 2 * (h / 3) - size.height() / 2), icon->Plain());
    }
    // An overlay and the captions exclude each other: while an overlay is set, neither caption is
    // drawn.
    if (m_look.overlayId != 0) {
        if (m_look.overlayWidth == 0)
            m_look.overlayWidth = w;
        if (m_look.overlayHeight == 0)
            m_look.overlayHeight = h;
        if (const SkinFace* overlay = m_overlay.For(m_look.overlayId)) {
            drawImageInto(painter,
                          QRect(m_look.overlayX, m_look.overlayY, m_look.overlayWidth, m_look.overlayHeight),
                          overlay->Plain());
        }
    } else {
        if (!m_look.caption.isEmpty()) {
            painter->setFont(makeFont(12, 700, QStringLiteral("Arial")));
            painter->setPen(colorFromRef(m_look.captionColour));
            DrawTextFormat(*painter, m_look.caption, client, m_look.textFormat);
        }
        if (!m_look.fontCaption.isEmpty()) {
            painter->setFont(m_look.captionFont);
            painter->setPen(colorFromRef(m_look.captionColour));
            DrawTextFormat(*painter, m_look.fontCaption, client, m_look.textFormat);
        }
    }
    if (m_look.tint != 0)
        painter->fillRect(client, colorFromRef(m_look.tint, 0x32));
    const auto regionText = [&](const QString& text, const QFont& font, COLORREF colour, const QRect& area) {
        if (text.isEmpty())
            return;
        // A one-line text wider than its region of the face is set smaller rather than cut: in
        // the owners' fonts "Pause" over a split key and a remapped key's caption run past it.
        painter->setFont((m_look.textFormat & DT_SINGLELINE) != 0 ? fontFittingWidth(font, text, area.width())
                                                                  : font);
        painter->setPen(colorFromRef(colour));
        DrawTextFormat(*painter, text, area, m_look.textFormat);
    };
    // Example with w 90 and h 60: the corner region is (0, 0) 30×20, the upper region is (30, 0)
    // 60×20, and the lower region is (0, 20) 90×40.
    regionText(m_look.cornerText, m_look.cornerFont, m_look.cornerColour, QRect(0, 0, w / 3, h / 3));
    regionText(m_look.upperText, m_look.upperFont, m_look.upperColour, QRect(w / 3, 0, w - w / 3, h / 3));
    regionText(m_look.lowerText, m_look.lowerFont, m_look.lowerColour, QRect(0, h / 3, w, h - h / 3));
    // The red frame marks a checked state that has no checked look, for example a check box
    // without a checked image.
    if (m_look.checked && !m_look.checkedLook) {
        painter->setPen(QPen(QColor(255, 0, 0), 3));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(0, 0, w, h));
    }
    painter->restore();
}

void CGdipButton::paintEvent(QPaintEvent*) {
    // Faces and backgrounds are taken before painting because a hide may have released them.
    BuildStateImages();
    m_dcBackground.Hold();
    m_lookBackground.Hold();
    QPainter painter(this);
    PaintFace(&painter);
}

bool CGdipButton::event(QEvent* event) {
    // The button shows its own tooltip; Qt's delayed one would replace it with nothing.
    if (event->type() == QEvent::ToolTip) {
        // The tip is shown at once only while the pointer is over the button and no delay is
        // pending. The event is consumed either way.
        if (m_bHot && !m_timers.IsRunning(kToolTipTimer))
            ShowToolTip();
        return true;
    }
    return QAbstractButton::event(event);
}

void CGdipButton::enterEvent(QEnterEvent* event) {
    m_bHot = true;
    if (m_look.noHandCursor)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    update();
    // Each entry clears the shown flag and starts a new delay.
    m_bToolTipShown = false;
    if (!m_look.toolTip.isEmpty())
        m_timers.SetTimer(kToolTipTimer, kToolTipDelayMs);
    QAbstractButton::enterEvent(event);
}

void CGdipButton::leaveEvent(QEvent* event) {
    m_bHot = false;
    m_bToolTipShown = false;
    m_timers.KillTimer(kToolTipTimer);
    update();
    QAbstractButton::leaveEvent(event);
}

void CGdipButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // OnTimer reads m_bHeld and stops the repeats once it is cleared. The first repeat comes
        // after kFirstRepeatMs.
        m_bHeld = true;
        if (m_look.autoRepeat)
            m_timers.SetTimer(kRepeatTimer, kFirstRepeatMs);
    }
    QAbstractButton::mousePressEvent(event);
}

void CGdipButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_bHeld = false;
        m_nRepeatTicks = 0;
        if (m_look.autoRepeat)
            m_timers.KillTimer(kRepeatTimer);
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CGdipButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click toggles the look only when doubleClickToggles is set and a checked image
    // exists. Turning the look off also clears checked, as in SetCheckedLook.
    if (event->button() == Qt::LeftButton && m_look.doubleClickToggles && m_look.hasCheckedImage) {
        m_look.checkedLook = !m_look.checkedLook;
        if (!m_look.checkedLook)
            m_look.checked = false;
        update();
    }
    // The second press of a double click, as a press.
    QAbstractButton::mouseDoubleClickEvent(event);
}

void CGdipButton::hideEvent(QHideEvent* event) {
    StopHolding();
    m_timers.KillTimer(kToolTipTimer);
    // A hidden button holds no decoded image; it takes the same ones again when next painted.
    m_face.reset();
    m_checkedFace.reset();
    // Resetting the holders clears their ids too, so For loads the images again.
    m_icon = {};
    m_icon2 = {};
    m_overlay = {};
    m_dcBackground.Release();
    m_lookBackground.Release();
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
    m_timers.KillTimer(kRepeatTimer);
}

void CGdipButton::OnTimer(UINT id) {
    if (id == kToolTipTimer) {
        if (m_bHot)
            ShowToolTip();
        else
            m_timers.KillTimer(kToolTipTimer);
        return;
    }
    if (id != kRepeatTimer)
        return;
    if (!m_bHeld) {
        m_timers.KillTimer(kRepeatTimer);
        return;
    }
    ++m_nRepeatTicks;
    // The first kSlowRepeats ticks use kRepeatMs and later ticks use kFastRepeatMs. Each tick sets
    // the timer again with the interval that applies.
    m_timers.SetTimer(kRepeatTimer, m_nRepeatTicks <= kSlowRepeats ? kRepeatMs : kFastRepeatMs);
    // A repeat reaches the owner as a click does, without flipping the check.
    m_bRepeating = true;
    // The flag makes OnClicked skip the focus change and the toggle for this click. It is cleared
    // right after because the connection to the same object calls OnClicked directly.
    emit clicked(m_look.checked);
    m_bRepeating = false;
}

void CGdipButton::OnClicked() {
    if (m_bRepeating)
        return;
    // A click gives the button focus before a check box flips.
    setFocus(Qt::MouseFocusReason);
    if (m_look.checkBox) {
        m_look.checked = !m_look.checked;
        update();
    }
}

QSize CGdipButton::sizeHint() const {
    const QSize face = skinImageSize(m_look.imageId);
    // Falls back to 75×23 when the face size is unknown. skinImageSize reports a missing picture
    // for any non-zero id it cannot size.
    return face.isEmpty() ? QSize(75, 23) : face;
}
