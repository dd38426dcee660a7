#pragma once

#include "platform/ui/placeholder_page.h"

// The BLE NumPad page; for now it shows the model's name and talks to the hub.
class CQuillet : public platform::PlaceholderPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 197;
    explicit CQuillet(QWidget* hub);
};
