#pragma once

#include <QPixmap>
#include <QWidget>

class MouseModelDlg;

// The first tab: a read-only overview of what the mouse holds, painted from the owner's
// LoadedSettings. One class for every family.
class MouseStatusPage : public QWidget {
    Q_OBJECT
public:
    explicit MouseStatusPage(MouseModelDlg& owner);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MouseModelDlg& m_owner;
    QPixmap m_background;
};

using CHarvex3389Status = MouseStatusPage;
using CHarvexStatus = MouseStatusPage;
using CHarvexProStatus = MouseStatusPage;
