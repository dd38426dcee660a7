#pragma once

#include "controls/ui/shown_picture.h"
#include "platform/win_types.h"

#include <QWidget>

// The Advanced page's tile on which the user tries the double-click time: each double
// click, as the program's double-click interval recognises it, switches its picture.
class CDoubleClickTest : public QWidget {
    Q_OBJECT
public:
    explicit CDoubleClickTest(QWidget* parent);

    bool IsToggled() const { return m_toggled; }
    // The picture the tile shows now: light before the first double click, dark after it.
    UINT ShownPictureId() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_toggled = false;
    ShownPicture m_background{this};
    ShownPicture m_picture{this};
};
