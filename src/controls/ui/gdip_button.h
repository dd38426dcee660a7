#pragma once

#include "controls/button_look.h"
#include "platform/win_types.h"
#include "platform/window_timers.h"

#include <memory>

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <QString>

class CMemCDC;
class SkinFace;

// The program's button: a PNG face drawn in its state looks (normal, pressed, hover, grey,
// and the same with a second "checked" face) over the parent's background, with up to two
// icons, an overlay image, a tint, five texts in fixed regions, a hover highlight and tooltip,
// check-box behaviour and auto-repeat.
//
// Owners give it a ButtonLook, change the look in place and then call update(), or use the
// setters. Clicks and repeats both arrive as clicked().
class CGdipButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CGdipButton(QWidget* parent = nullptr);
    ~CGdipButton() override;

    // The repeat timer's id.
    static constexpr UINT kRepeatTimer = 1;
    // The tooltip shows this long after the mouse came over the button, for this long.
    static constexpr UINT kToolTipTimer = 2;
    static constexpr int kToolTipDelayMs = 100;
    static constexpr int kToolTipShowMs = 5000;
    static constexpr int kFirstRepeatMs = 1000;
    static constexpr int kRepeatMs = 100;
    static constexpr int kFastRepeatMs = 10;
    static constexpr int kSlowRepeats = 10;

    // New faces in the look show only after ResetStateImages, once the button has been painted.
    ButtonLook& Look() { return m_look; }
    const ButtonLook& Look() const { return m_look; }
    void SetLook(const ButtonLook& look);

    void SetCaption(const QString& text, UINT format, COLORREF colour);
    void SetCaptionFont(const QString& text, const QFont& font, UINT format, COLORREF colour);
    // Also removes the first icon.
    void SetUpperText(const QString& text, const QFont& font, UINT format, COLORREF colour);
    // Also removes the second icon.
    void SetLowerText(const QString& text, const QFont& font, UINT format, COLORREF colour);
    // The overlay covers the whole button; 0 removes it.
    void SetOverlayImage(UINT id);
    // Ignored without a checked face; false also unchecks.
    void SetCheckedLook(bool checked);

    // Takes the button's area of the parent's picture as its background; origin is where
    // the picture's top-left pixel lies in the parent. Looks already shown keep the old
    // background until ResetStateImages.
    void SetBackground(const QImage& parentPicture, const QPoint& origin = QPoint());
    void SetBackground(const CMemCDC& parentPicture);
    // The same from the parent's skin picture, which the button holds only while it is shown,
    // as it does its faces.
    void SetBackgroundPicture(UINT pictureId, const QPoint& origin = QPoint());
    // Lets go of the faces; the next paint takes them from the look again.
    void ResetStateImages();

    // The tooltip as rich text: the owner escapes what it puts into it. With activate, a tip
    // on screen shows the new text at once; without, it goes.
    void SetToolTipText(const QString& text, bool activate);

    // Check-box behaviour: a click flips the check state.
    void SetCheckBoxStyle(bool toggle) { m_look.checkBox = toggle; }
    // 1 (checked) and 2 (indeterminate) check a check-box-style button, anything else
    // unchecks it; ignored for other buttons.
    void SetCheck(int state);
    int GetCheck() const { return m_look.checked ? 1 : 0; }

    // The id under which the owner knows the button.
    void SetDlgCtrlID(UINT id) { m_nCtrlId = id; }
    UINT GetDlgCtrlID() const { return m_nCtrlId; }

    void PaintBackground(QPainter* painter) const;
    void PaintFace(QPainter* painter);

    // The repeat timer's handler.
    void OnTimer(UINT id);
    const platform::WindowTimers& Timers() const { return m_timers; }

    // The mouse is over the button.
    bool IsHot() const { return m_bHot; }
    // The left button went down on it and is not up yet.
    bool IsHeld() const { return m_bHeld; }
    int RepeatTicks() const { return m_nRepeatTicks; }
    // The state looks have been made: their faces and background are chosen.
    bool ImagesBuilt() const { return m_bImagesBuilt; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Acts as a second press; a button that asks for it also flips its checked look.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class StateImage { Normal, Pressed, Hot, Disabled, CheckedNormal, CheckedPressed, CheckedHot };

    // An image of the look (icon, overlay) kept while its id stays.
    struct HeldImage {
        UINT id = 0;
        std::shared_ptr<const SkinFace> face;
        const SkinFace* For(UINT wanted);
    };

    // An area of a picture: one the parent gave, shared with it until one of them changes it;
    // or one of a skin picture, decoded again when needed after the button was hidden.
    struct Picture {
        QImage image;
        QRect area;
        UINT skinId = 0;
        std::shared_ptr<const SkinFace> skin;
        void Hold();
        void Release();
    };

    // The press is over without a release reaching the button: no more repeats.
    void StopHolding();
    void BuildStateImages();
    StateImage ChooseImage() const;
    void PaintStateImage(QPainter* painter, StateImage image) const;
    void DrawPicture(QPainter* painter, const Picture& picture) const;
    void OnClicked();
    void ShowToolTip();

    ButtonLook m_look;
    platform::WindowTimers m_timers;
    UINT m_nCtrlId = 0;
    int m_nRepeatTicks = 0;
    bool m_bHeld = false;
    bool m_bHot = false;
    bool m_bImagesBuilt = false;
    bool m_bRepeating = false;
    bool m_bToolTipShown = false;
    // The parent's pixels under the button.
    Picture m_dcBackground;
    // What the state looks are drawn from: the background when they were first needed, and
    // the faces, shared with every button of the same face.
    Picture m_lookBackground;
    UINT m_builtImageId = 0;
    UINT m_builtCheckedImageId = 0;
    std::shared_ptr<const SkinFace> m_face;
    std::shared_ptr<const SkinFace> m_checkedFace;
    HeldImage m_icon;
    HeldImage m_icon2;
    HeldImage m_overlay;
};
