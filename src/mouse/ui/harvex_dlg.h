#pragma once

#include "mouse/ui/mouse_placeholder_dlg.h"

// The Harvex mouse's model dialog.
class CHarvexDlg : public MousePlaceholderDlg {
    Q_OBJECT
public:
    static constexpr UINT IDD = 838;
    explicit CHarvexDlg(QWidget* hub);
    // The boot-mode check; finds the dialog through its page slot.
    static UINT ProbeDevice(void* unused = nullptr);
};
