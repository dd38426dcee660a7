#include "keypads/keypad_model.h"

namespace {

constexpr KeypadModel kBleNumPad{
    KeypadKind::BleNumPad,
    KEYPAD_MAGIC_BLE_NUMPAD,
    makeDeviceId(HID_VID, PID_BLE_NUMPAD),
    makeDeviceId(BOOT_VID, BOOT_PID_NANO),
    KEYPAD_TARGET_SIZE_BLE_NUMPAD,
    6,
    7,
    1,
    {KEYMAP_BLOCK_ADDR, 0},
    5,
    512,
    0xEA00,
    0xEA00,
    "QuilletData",
    "Quillet.QXN",
    "TolvarnControlCenter Quillet Data file",
};

constexpr KeypadModel kNumPad{
    KeypadKind::NumPad,
    KEYPAD_MAGIC_NUMPAD,
    makeDeviceId(HID_VID, PID_NUMPAD),
    makeDeviceId(BOOT_VID, BOOT_PID),
    KEYPAD_TARGET_SIZE_NUMPAD,
    23,
    23,
    2,
    {NUMPAD_LAYER1_ADDR, NUMPAD_LAYER2_ADDR},
    4,
    2048,
    0xE800,
    0xF000,
    "NumPadData",
    // One spelling for Open and Save: on Linux a name differing in case is another file.
    "NumPad.QXN",
    "TolvarnControlCenter NumPad Data file",
};

// The NumPad's macro field is bytes 16 to 18 with its top bit for MACRO STOP; the BLE
// NumPad's is byte 16 with its top bit for MACRO STOP.
static_assert(kNumPad.readableMacroBits == 3 * 8 - 1);
static_assert(kBleNumPad.readableMacroBits == 8 - 1);

} // namespace

const KeypadModel& keypadModel(KeypadKind kind) {
    return kind == KeypadKind::NumPad ? kNumPad : kBleNumPad;
}

BlockWriteSequence keypadLayerWriteSequence(KeypadKind kind, std::size_t layer) {
    if (kind == KeypadKind::BleNumPad)
        return BLE_NUMPAD_SEQUENCE;
    return numPadLayerSequence(layer == 0 ? 0 : 1);
}
