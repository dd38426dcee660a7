#pragma once

#include "platform/ui/placeholder_page.h"

// The Split Keyboard page; for now it shows the model's name and talks to the hub.
class CDorlaniteDlg : public platform::PlaceholderPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 102;
    explicit CDorlaniteDlg(QWidget* hub);
};
