#pragma once

#include "mouse/ui/mouse_model_dlg.h"

// The HarvexPro mouse's main window.
class CHarvexProDlg : public MouseModelDlg {
    Q_OBJECT
public:
    static constexpr UINT IDD = 839;
    explicit CHarvexProDlg(QWidget* hub);
    // The hub's check once after creating the window; finds it through its page slot.
    static UINT ProbeDevice(void* unused = nullptr);
};
