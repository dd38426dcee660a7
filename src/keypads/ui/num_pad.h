#pragma once

#include "keypads/ui/keypad_page.h"

// The page of the wired NumPad: two key-map layers and an LED mode.
class CNumPad : public KeypadPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 197;
    explicit CNumPad(QWidget* hub);
};
