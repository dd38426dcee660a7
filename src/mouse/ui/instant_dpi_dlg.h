#pragma once

#include "controls/ui/shown_picture.h"
#include "platform/win_types.h"

#include <QPointer>
#include <QWidget>

class CGdipButton;
class QLineEdit;
class CMySliderControl;

// The page that shows the INSTANT DPI popup receives the value on OK.
class IInstantDpiOwner {
public:
    virtual ~IInstantDpiOwner() = default;
    virtual void AssignInstantDpi(UINT value) = 0;
};

// The small borderless popup in which the DPI of a button's INSTANT DPI function is picked,
// 100 to 4000. Modeless: OK hands the value to the page that showed it and hides, Cancel
// only hides.
class CInstantDPI : public QWidget {
    Q_OBJECT
public:
    static constexpr UINT IDD = 421;
    static constexpr UINT IDC_TRACKBAR = 1339;
    static constexpr UINT IDC_DECREASE = 1340;
    static constexpr UINT IDC_VALUE = 1341;
    static constexpr UINT IDC_INCREASE = 1342;
    static constexpr UINT IDC_AGAIN = 3;
    static constexpr int kWidth = 296;
    static constexpr int kHeight = 184;

    explicit CInstantDPI(QWidget* page);

    QPointer<QWidget> OwnerPage;

    // Shows the popup for the stored value (out of range opens at 400 or 4000).
    void ShowFor(QWidget* ownerPage, UINT stored);
    void SetValue(UINT value);
    UINT Value() const { return m_value; }
    // The typed text read and brought into the range.
    UINT ReadEditValue();

    void OnBnClickedOk();
    void OnBnClickedCancel();
    void OnBnClickedAgain();
    void OnBnClickedDecrease();
    void OnBnClickedIncrease();

    QLineEdit* Edit() const { return m_edit; }
    CMySliderControl* Trackbar() const { return m_trackbar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ShowValue();

    UINT m_value;
    CMySliderControl* m_trackbar;
    QLineEdit* m_edit;
    QPoint m_dragStart;
    ShownPicture m_panel{this};
};
