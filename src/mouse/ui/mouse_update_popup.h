#pragma once

#include "controls/ui/shown_picture.h"
#include "platform/win_types.h"

#include <QString>
#include <QWidget>

class CGdipButton;

// The Update page's message window: its text over its picture, wrapped, with an OK button when the
// page gives the user a way to close it. The page decides what it says and when it shows.
class CUpateInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 296;
    static constexpr int kHeight = 184;
    // The panel, and the OK button's face, which carries its word.
    static constexpr UINT kPanelPicture = 533;
    static constexpr UINT kOkFace = 604;

    explicit CUpateInfo(QWidget* owner);

    // Centred on the window that holds the page, on top.
    void ShowCentered(bool show);
    // Changes the text and the OK button only; the popup stays shown or hidden.
    void SetMessage(const QString& text, bool showOk);

    const QString& Message() const { return m_message; }
    bool IsOkShown() const;
    CGdipButton* OkButton() const { return m_ok; }
    // Where the message is drawn, wrapped.
    QRect MessageBox() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* m_owner;
    CGdipButton* m_ok = nullptr;
    QString m_message;
    ShownPicture m_background{this};
    QPoint m_dragStart;
};
