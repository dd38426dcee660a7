#pragma once

#include "platform/ui/placeholder_page.h"

// The Marrowin page; for now it shows the model's name and talks to the hub.
class CAmbrelFull : public platform::PlaceholderPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 814;
    explicit CAmbrelFull(QWidget* hub);
};
