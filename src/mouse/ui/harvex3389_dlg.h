#pragma once

#include "mouse/ui/mouse_placeholder_dlg.h"

// The Harvex3389 mouse's model dialog.
class CHarvex3389Dlg : public MousePlaceholderDlg {
    Q_OBJECT
public:
    static constexpr UINT IDD = 855;
    explicit CHarvex3389Dlg(QWidget* hub);
    // The boot-mode check; finds the dialog through its page slot.
    static UINT ProbeDevice(void* unused = nullptr);
};
