#pragma once

#include "platform/ui/placeholder_page.h"

// The Zephyk page; for now it shows the model's name and talks to the hub.
class CZephykDlg : public platform::PlaceholderPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 848;
    explicit CZephykDlg(QWidget* hub);
};
