#pragma once

#include "platform/win_types.h"

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <QString>

class CMemCDC;

namespace platform {
class WindowTimers;
}

// The program's button: a PNG face drawn in cached state images (normal, pressed, hover,
// grey, and the same with a second "checked" face) over the parent's background, with up
// to two icons, an overlay image, a tint, five texts in fixed regions, a hover highlight
// and tooltip, check-box behaviour and auto-repeat.
//
// Owners configure it by writing the public members and then calling update(), or with
// the setters. Clicks and repeats both arrive as clicked().
class CGdipButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CGdipButton(QWidget* parent = nullptr);
    ~CGdipButton() override;

    // The repeat timer's id.
    static constexpr UINT kRepeatTimer = 1;
    static constexpr int kFirstRepeatMs = 1000;
    static constexpr int kRepeatMs = 100;
    static constexpr int kFastRepeatMs = 10;
    static constexpr int kSlowRepeats = 10;

    int m_nRepeatTicks = 0;
    bool m_bNoHandCursor = false;
    bool m_bAutoRepeat = false;
    bool m_bHeld = false;
    bool m_bHasCheckedImage = false;
    bool m_bImagesBuilt = false;
    bool m_bDblClkToggles = false;
    bool m_bDisabledLook = false;
    bool m_bCheckedLook = false;
    bool m_bHot = false;
    bool m_bTracking = false;
    bool m_bToggle = false;
    bool m_nCheck = false;
    COLORREF m_crCaption = 0;
    COLORREF m_crTint = 0; // 0: no tint
    COLORREF m_crLowerText = 0;
    COLORREF m_crUpperText = 0;
    COLORREF m_crCornerText = 0;
    UINT m_nCheckedImageId = 0;
    QString m_pCheckedImageType;
    UINT m_nImageId = 0;
    QString m_pImageType;
    UINT m_nIconId = 0;
    QString m_pIconType;
    UINT m_nIcon2Id = 0;
    QString m_pIcon2Type;
    QString m_strToolTip;
    QString m_strCaption;
    QString m_strFontCaption;
    QString m_strCornerText;
    QString m_strUpperText;
    QString m_strLowerText;
    QFont m_lfFontCaption;
    QFont m_lfCornerText;
    QFont m_lfUpperText;
    QFont m_lfLowerText;
    UINT m_nTextFormat = 0;
    UINT m_nOverlayId = 0;
    int m_nOverlayX = 0;
    int m_nOverlayY = 0;
    int m_nOverlayWidth = 0;  // 0: the client width
    int m_nOverlayHeight = 0; // 0: the client height
    QImage m_dcBackground;
    QImage m_dcNormal;
    QImage m_dcPressed;
    QImage m_dcHot;
    QImage m_dcCheckedNormal;
    QImage m_dcCheckedPressed;
    QImage m_dcCheckedHot;
    QImage m_dcDisabled;
    const QImage* m_pCurrentImage = nullptr;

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
    // the picture's top-left pixel lies in the parent. Built state images keep the old
    // background until ResetStateImages.
    void SetBackground(const QImage& parentPicture, const QPoint& origin = QPoint());
    void SetBackground(const CMemCDC& parentPicture);
    void ResetStateImages();

    void SetToolTipText(const QString& text, bool activate);

    // Check-box behaviour: a click flips the check state.
    void SetCheckBoxStyle(bool toggle) { m_bToggle = toggle; }
    // 1 (checked) and 2 (indeterminate) check a check-box-style button, anything else
    // unchecks it; ignored for other buttons.
    void SetCheck(int state);
    int GetCheck() const { return m_nCheck ? 1 : 0; }

    // The id under which the owner knows the button.
    void SetDlgCtrlID(UINT id) { m_nCtrlId = id; }
    UINT GetDlgCtrlID() const { return m_nCtrlId; }

    void PaintBackground(QPainter* painter) const;
    void PaintFace(QPainter* painter);

    // The repeat timer's handler.
    void OnTimer(UINT id);
    const platform::WindowTimers& Timers() const { return *m_timers; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The press is over without a release reaching the button: no more repeats.
    void StopHolding();
    void BuildStateImages();
    void ChooseImage();
    void OnClicked();
    void ShowToolTip();

    platform::WindowTimers* m_timers;
    UINT m_nCtrlId = 0;
    bool m_bRepeating = false;
};
