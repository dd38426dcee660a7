#pragma once

#include "mouse/ui/mouse_model_dlg.h"

// The Harvex mouse's main window.
class CHarvexDlg : public MouseModelDlg {
    Q_OBJECT
public:
    static constexpr UINT IDD = 838;
    explicit CHarvexDlg(QWidget* hub);
    // The hub's check once after creating the window; finds it through its page slot.
    static UINT ProbeDevice(void* unused = nullptr);
};
