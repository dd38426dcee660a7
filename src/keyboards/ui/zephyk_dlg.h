#pragma once

#include "devicepage/ui/placeholder_page.h"

// The Zephyk page; for now it shows the model's name and its device, and talks to the hub.
class CZephykDlg : public PlaceholderPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 848;
    explicit CZephykDlg(QWidget* hub);
};
