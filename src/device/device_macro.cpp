/*
 * Keeps the program's copy of the device's macro list and converts macros to and from the device's
 * byte layout. While any DeviceMacroHold exists, a list handed to TakeDeviceMacros waits instead
 * of replacing theDeviceMacros. The last hold to release applies the waiting list and calls its
 * callback, unless Written discarded them first.
 */
#include "device/device_macro.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <optional>
#include <utility>

std::vector<DeviceMacro> theDeviceMacros;

namespace {

struct HeldList {
    int holds = 0;
    std::optional<std::vector<DeviceMacro>> waiting;
    std::function<void()> handedOver;
};

HeldList& heldList() {
    static HeldList held;
    return held;
}

} // namespace

// Only the newest waiting list and callback are kept. With no hold, the list is applied at once
// and handedOver is never called.
void TakeDeviceMacros(std::vector<DeviceMacro> macros, std::function<void()> handedOver) {
    HeldList& held = heldList();
    if (held.holds > 0) {
        held.waiting = std::move(macros);
        held.handedOver = std::move(handedOver);
    } else {
        theDeviceMacros = std::move(macros);
    }
}

bool DeviceMacrosHeld() {
    return heldList().holds > 0;
}

DeviceMacroHold::DeviceMacroHold() {
    ++heldList().holds;
}

DeviceMacroHold::~DeviceMacroHold() {
    Release();
}

void DeviceMacroHold::Written() {
    heldList().waiting.reset();
    heldList().handedOver = nullptr;
}

void DeviceMacroHold::Release() {
    if (!m_holding)
        return;
    m_holding = false;
    HeldList& held = heldList();
    if (--held.holds > 0)
        return;
    // The callback is taken before the waiting check so it is cleared even when no list waits. It
    // runs after holds reaches zero and the list is applied, so a TakeDeviceMacros made from it
    // replaces the list directly.
    const std::function<void()> handedOver = std::exchange(held.handedOver, nullptr);
    if (!held.waiting)
        return;
    theDeviceMacros = std::move(*held.waiting);
    held.waiting.reset();
    if (handedOver)
        handedOver();
}

// The word goes at byte 0 (16 bits), the delay at byte 2 (32 bits), and the data from byte 6.
std::array<BYTE, DEVICE_MACRO_ITEM_SIZE> DeviceMacroItem::encode() const {
    std::array<BYTE, DEVICE_MACRO_ITEM_SIZE> image{};
    platform::putU16(image, 0, word);
    platform::putU32(image, 2, delay);
    std::copy(data.begin(), data.end(), image.begin() + 6);
    return image;
}

DeviceMacroItem DeviceMacroItem::decode(std::span<const BYTE> stored) {
    DeviceMacroItem item;
    item.word = platform::getU16(stored, 0);
    item.delay = platform::getU32(stored, 2);
    // Short items carry no data bytes, so their data keeps its default.
    if (!isShortMacroItem(item.word))
        std::copy_n(stored.begin() + 6, DEVICE_MACRO_DATA_SIZE, item.data.begin());
    return item;
}

std::array<BYTE, DEVICE_MACRO_HEADER_SIZE> DeviceMacro::encodeHeader() const {
    std::array<BYTE, DEVICE_MACRO_HEADER_SIZE> image{};
    platform::putU16(image, 0, itemCount);
    platform::putU16(image, 2, static_cast<WORD>(repeat));
    std::copy(name.begin(), name.end(), image.begin() + 4);
    return image;
}

// The repeat field is stored as 16 bits and read back signed; the name starts at byte 4.
DeviceMacro DeviceMacro::decodeHeader(std::span<const BYTE> stored) {
    DeviceMacro macro;
    macro.itemCount = platform::getU16(stored, 0);
    macro.repeat = static_cast<std::int16_t>(platform::getU16(stored, 2));
    std::copy_n(stored.begin() + 4, DEVICE_MACRO_NAME_SIZE, macro.name.begin());
    return macro;
}
