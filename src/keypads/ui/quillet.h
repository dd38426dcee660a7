#pragma once

#include "devicepage/ui/placeholder_page.h"

// The BLE NumPad page; for now it shows the model's name and its device, and talks to the hub.
class CQuillet : public PlaceholderPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 197;
    explicit CQuillet(QWidget* hub);
};
