#pragma once

#include <QLabel>

class MouseModelDlg;

// The Color tab until its own page comes: each keeps what the window's refresh
// asks of it, so that Apply and SAVE work on the whole record meanwhile.
class MouseColorPage : public QLabel {
    Q_OBJECT
public:
    explicit MouseColorPage(MouseModelDlg& owner);
    // Keeps the wheel light as the mouse has it.
    void RefreshFromSettings();

private:
    MouseModelDlg& m_owner;
};

using CHarvex3389Color = MouseColorPage;
using CHarvexColor = MouseColorPage;
using CHarvexProColor = MouseColorPage;
