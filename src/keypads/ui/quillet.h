#pragma once

#include "keypads/ui/keypad_page.h"

// The page of the wireless BLE NumPad: one key map.
class CQuillet : public KeypadPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 846;
    explicit CQuillet(QWidget* hub);
};
