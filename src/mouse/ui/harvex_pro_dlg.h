#pragma once

#include "mouse/ui/mouse_placeholder_dlg.h"

// The HarvexPro mouse's model dialog.
class CHarvexProDlg : public MousePlaceholderDlg {
    Q_OBJECT
public:
    static constexpr UINT IDD = 839;
    explicit CHarvexProDlg(QWidget* hub);
    // The boot-mode check; finds the dialog through its page slot.
    static UINT ProbeDevice(void* unused = nullptr);
};
