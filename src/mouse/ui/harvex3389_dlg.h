#pragma once

#include "mouse/ui/mouse_model_dlg.h"

// The Harvex3389 mouse's main window.
class CHarvex3389Dlg : public MouseModelDlg {
    Q_OBJECT
public:
    static constexpr UINT IDD = 855;
    explicit CHarvex3389Dlg(QWidget* hub);
    // The hub's check once after creating the window; finds it through its page slot.
    static UINT ProbeDevice(void* unused = nullptr);
};
