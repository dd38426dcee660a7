/*
 * Hands the hub's key-down and key-up reports to KeypadPage::PressKey as BLE NumPad usages, so the
 * strip shows the keys held.
 */
#include "keypads/ui/quillet.h"

CQuillet::CQuillet(QWidget* hub) : KeypadPage(KeypadKind::BleNumPad, hub) {}

void CQuillet::KeyDown(std::uint32_t virtualKey, std::uint32_t makeCode) {
    PressKey(bleNumPadUsageOfVirtualKey(virtualKey, makeCode), true);
}

void CQuillet::KeyUp(std::uint32_t virtualKey, std::uint32_t makeCode) {
    PressKey(bleNumPadUsageOfVirtualKey(virtualKey, makeCode), false);
}
