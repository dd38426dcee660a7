#pragma once

#include "devicepage/ui/placeholder_page.h"

// The Split Keyboard page; for now it shows the model's name and its device, and talks to the hub.
class CDorlaniteDlg : public PlaceholderPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 102;
    explicit CDorlaniteDlg(QWidget* hub);
};
