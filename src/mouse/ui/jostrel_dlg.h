#pragma once

#include "mouse/ui/mouse_placeholder_dlg.h"

// The Jostrel mouse's model dialog.
class CJostrelDlg : public MousePlaceholderDlg {
    Q_OBJECT
public:
    static constexpr UINT IDD = 822;
    explicit CJostrelDlg(QWidget* hub);
    // The boot-mode check; finds the dialog through its page slot.
    static UINT ProbeDevice(void* unused = nullptr);
};
