#pragma once

#include "keypads/ui/keypad_page.h"
#include "platform/raw_input_targets.h"

// The page of the wireless BLE NumPad: one key map.
class CQuillet : public KeypadPage, public rawinput::KeyDownUpTarget {
    Q_OBJECT
public:
    static constexpr UINT IDD = 846;
    explicit CQuillet(QWidget* hub);

    // A key pressed or let go anywhere, as the hub's raw input reports it.
    void KeyDown(std::uint32_t virtualKey, std::uint32_t makeCode) override;
    void KeyUp(std::uint32_t virtualKey, std::uint32_t makeCode) override;
};
