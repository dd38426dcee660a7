#pragma once

#include "devicepage/ui/placeholder_page.h"

// The Marrowin page; for now it shows the model's name and its device, and talks to the hub.
class CAmbrelFull : public PlaceholderPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 814;
    explicit CAmbrelFull(QWidget* hub);
};
