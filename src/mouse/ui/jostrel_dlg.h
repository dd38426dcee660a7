#pragma once

#include "mouse/ui/mouse_model_dlg.h"

// The Jostrel mouse's main window.
class CJostrelDlg : public MouseModelDlg {
    Q_OBJECT
public:
    static constexpr UINT IDD = 822;
    explicit CJostrelDlg(QWidget* hub);
    // The hub's check once after creating the window; finds it through its page slot.
    static UINT ProbeDevice(void* unused = nullptr);
};
