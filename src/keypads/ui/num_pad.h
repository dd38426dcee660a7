#pragma once

#include "keypads/ui/keypad_page.h"
#include "platform/raw_input.h"
#include "platform/raw_input_targets.h"

// The page of the wired NumPad: two key-map layers and an LED mode.
class CNumPad : public KeypadPage, public rawinput::KeyRecordTarget {
    Q_OBJECT
public:
    static constexpr UINT IDD = 197;
    explicit CNumPad(QWidget* hub);

    // Every raw keyboard record while the page exists (the hub hands it to the key picker
    // instead while that is open).
    void OnRawKeyboard(const RAWKEYBOARD& record) override;
};
