/*
 * Converts a recorded CMacro into the device's macro form. Each key event becomes a full
 * key-report snapshot: a modifier byte plus the non-modifier keys held, in press order. Each mouse
 * event becomes an action word, with scaled absolute coordinates or raw relative offsets attached
 * when it moves. Delay events set or add to the delay of the item before them. The name is encoded
 * with the conversion's code page, and the repeat value is mapped to device play codes.
 * FromSettings takes the game size and code page from the application settings.
 */
#include "macros/device_macro_conversion.h"

#include "keytables/key_names.h"
#include "platform/app_ini.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int kFirstModifierUsage = 0xE0;
constexpr int kLastModifierUsage = 0xE7;
constexpr int kPrescaledRange = 65536;

// The report that the key steps carry: modifier bits and the other keys held, in press order.
class KeyReport {
public:
    void press(int usage) {
        if (isModifier(usage)) {
            // Usages 0xE0 to 0xE7 map to bits 0 to 7; for example, 0xE1 sets 0x02.
            m_modifiers = static_cast<BYTE>(m_modifiers | modifierBit(usage));
            return;
        }
        // A key the table lacks has no usage to hold; a sixth key is not reported.
        if (usage == 0 || m_held.size() >= DEVICE_MACRO_HELD_KEYS_MAX ||
            std::find(m_held.begin(), m_held.end(), usage) != m_held.end())
            return;
        m_held.push_back(usage);
    }

    void release(int usage) {
        if (isModifier(usage)) {
            m_modifiers = static_cast<BYTE>(m_modifiers & ~modifierBit(usage));
            return;
        }
        // Removing a key shifts later keys down, so the report stays packed from byte 1.
        m_held.erase(std::remove(m_held.begin(), m_held.end(), usage), m_held.end());
    }

    std::array<BYTE, DEVICE_MACRO_DATA_SIZE> data() const {
        // Bytes past the modifier byte and the held keys stay zero.
        std::array<BYTE, DEVICE_MACRO_DATA_SIZE> bytes{};
        bytes[0] = m_modifiers;
        for (std::size_t i = 0; i < m_held.size(); ++i)
            bytes[1 + i] = static_cast<BYTE>(m_held[i] & 0xFF);
        return bytes;
    }

private:
    static bool isModifier(int usage) { return usage >= kFirstModifierUsage && usage <= kLastModifierUsage; }
    static BYTE modifierBit(int usage) { return static_cast<BYTE>(1u << (usage - kFirstModifierUsage)); }

    BYTE m_modifiers = 0;
    std::vector<int> m_held;
};

DeviceMacroWord mouseAction(std::uint32_t flags) {
    // The high 16 bits of the flags name the extra button for the X-button tests.
    const std::uint32_t extraButton = flags >> 16;
    // The tests run in this order, and the first flag set decides the action; with none set, 0 is
    // returned.
    if ((flags & MOUSE_LEFTDOWN) != 0)
        return DMW_LEFT_DOWN;
    if ((flags & MOUSE_LEFTUP) != 0)
        return DMW_LEFT_UP;
    if ((flags & MOUSE_RIGHTDOWN) != 0)
        return DMW_RIGHT_DOWN;
    if ((flags & MOUSE_RIGHTUP) != 0)
        return DMW_RIGHT_UP;
    if ((flags & MOUSE_MIDDLEDOWN) != 0)
        return DMW_MIDDLE_DOWN;
    if ((flags & MOUSE_MIDDLEUP) != 0)
        return DMW_MIDDLE_UP;
    if ((flags & MOUSE_WHEEL) != 0)
        return mouseFlagsHigh(static_cast<std::int32_t>(flags)) < 0 ? DMW_WHEEL_BACK : DMW_WHEEL_FORWARD;
    if ((flags & MOUSE_XDOWN) != 0 && extraButton == MOUSE_XBUTTON_BACK)
        return DMW_BACK_DOWN;
    if ((flags & MOUSE_XDOWN) != 0 && extraButton == MOUSE_XBUTTON_FORWARD)
        return DMW_FORWARD_DOWN;
    if ((flags & MOUSE_XUP) != 0 && extraButton == MOUSE_XBUTTON_BACK)
        return DMW_BACK_UP;
    if ((flags & MOUSE_XUP) != 0 && extraButton == MOUSE_XBUTTON_FORWARD)
        return DMW_FORWARD_UP;
    return 0;
}

DeviceMacroItem mouseItem(const MacroEvent& event, const DeviceMacroConversion& conversion) {
    const auto flags = static_cast<std::uint32_t>(event.p3);
    const DeviceMacroWord action = mouseAction(flags);
    const DeviceMacroWord actionBits =
        action == 0 ? 0 : static_cast<DeviceMacroWord>(action - DMW_BUTTON_GROUP);
    DeviceMacroItem item;
    if ((flags & MOUSE_MOVE) != 0 && (flags & MOUSE_ABSOLUTE) != 0) {
        item.word = static_cast<DeviceMacroWord>(DMW_ABSOLUTE_POSITION + actionBits);
        const bool prescaled = (flags & MOUSE_PRESCALED) != 0;
        std::uint16_t x =
            DevicePositionCoordinate(event.p1, prescaled, conversion.gameWidth, MACRO_FALLBACK_SCREEN_WIDTH);
        const std::uint16_t y = DevicePositionCoordinate(event.p2, prescaled, conversion.gameHeight,
                                                         MACRO_FALLBACK_SCREEN_HEIGHT);
        // The device takes a position of (0, 0) for no position.
        if (x == 0 && y == 0)
            x = 1;
        platform::putU16(item.data, 0, x);
        platform::putU16(item.data, 2, y);
    } else if ((flags & MOUSE_MOVE) != 0) {
        item.word = static_cast<DeviceMacroWord>(DMW_RELATIVE_MOVE + actionBits);
        // Offsets are truncated to 16 bits, so a move of -3 is stored as 0xFFFD.
        platform::putU16(item.data, 0, static_cast<std::uint16_t>(event.p1));
        platform::putU16(item.data, 2, static_cast<std::uint16_t>(event.p2));
    } else {
        // A mouse event that neither moves nor matches a button gets word 0.
        item.word = action;
    }
    return item;
}

void append(DeviceMacro& macro, DeviceMacroItem item) {
    // A delay below the shortest allowed is replaced by the standard step delay, not raised to the
    // minimum.
    if (item.delay < DEVICE_MACRO_SHORTEST_DELAY_MS)
        item.delay = DEVICE_MACRO_STEP_DELAY_MS;
    macro.items.push_back(item);
}

DWORD delayOf(const MacroEvent& event) {
    return event.p1 > 0 ? static_cast<DWORD>(event.p1) : 0;
}

DWORD addDelays(DWORD a, DWORD b) {
    // The sum saturates; for example, max-5 plus 10 gives max instead of wrapping.
    return b > std::numeric_limits<DWORD>::max() - a ? std::numeric_limits<DWORD>::max() : a + b;
}

int usableSize(std::int32_t size, int fallback) {
    // Sizes outside 1..65535 fall back, which also keeps the divisor away from zero.
    return size >= 1 && size <= 0xFFFF ? size : fallback;
}

} // namespace

DeviceMacroConversion DeviceMacroConversion::FromSettings() {
    return {g_AppIni.GameWidth, g_AppIni.GameHeight, platform::macroNameCodePage()};
}

std::int16_t DeviceMacroRepeat(std::int32_t macroRepeat) {
    switch (macroRepeatMode(macroRepeat)) {
    case MacroRepeatMode::UntilStopped:
        return -1;
    case MacroRepeatMode::WhileHeld:
        return -2;
    case MacroRepeatMode::Fixed:
        break;
    }
    // A count of 0 plays once, and the largest counts stop short of the codes -1 and -2.
    const int plays = std::clamp(macroRepeatCount(macroRepeat), 1, DEVICE_MACRO_PLAYS_MAX);
    // A fixed count of 3 gives 2.
    return static_cast<std::int16_t>(plays - 1);
}

std::uint16_t DevicePositionCoordinate(std::int32_t value, bool prescaled, std::int32_t size,
                                       int fallbackSize) {
    const long long divisor = prescaled ? kPrescaledRange : usableSize(size, fallbackSize);
    // The product is taken in long long so it cannot overflow int. For example, a prescaled 32768
    // gives half of DEVICE_MACRO_POSITION_SCALE, and negative values clamp to 0.
    const long long scaled = static_cast<long long>(value) * DEVICE_MACRO_POSITION_SCALE / divisor;
    return static_cast<std::uint16_t>(std::clamp<long long>(scaled, 0, 0xFFFF));
}

DeviceMacro ConvertToDeviceMacro(const CMacro& macro, const DeviceMacroConversion& conversion) {
    DeviceMacro device;
    device.name = platform::encodeMacroName(macro.name, conversion.codePage);
    KeyReport report;
    const MacroEvent* previous = nullptr;
    for (const MacroEvent& event : macro.events) {
        switch (event.type) {
        case MACRO_EVENT_KEY: {
            // Only the low 16 bits of p1 are looked up as the virtual key.
            const int usage = VkToHidUsage(static_cast<std::uint16_t>(event.p1 & 0xFFFF));
            DeviceMacroItem item;
            // When both flags are set, press wins. With neither set, an item with the report as it
            // stands and the item's default word is still appended.
            if ((event.p2 & MACRO_KEY_PRESS) != 0) {
                item.word = DMW_KEY_REPORT;
                report.press(usage);
            } else if ((event.p2 & MACRO_KEY_RELEASE) != 0) {
                item.word = DMW_KEY_REPORT;
                report.release(usage);
            }
            item.data = report.data();
            append(device, item);
            break;
        }
        case MACRO_EVENT_MOUSE:
            append(device, mouseItem(event, conversion));
            break;
        case MACRO_EVENT_DELAY:
            if (device.items.empty()) {
                DeviceMacroItem pause;
                // A delay with no item before it gets its own relative-move item to carry it.
                pause.word = DMW_RELATIVE_MOVE;
                pause.delay = delayOf(event);
                append(device, pause);
            } else if (previous != nullptr && previous->type == MACRO_EVENT_DELAY) {
                // Consecutive delays add up on the same item.
                device.items.back().delay = addDelays(device.items.back().delay, delayOf(event));
            } else {
                // A delay right after an item replaces that item's delay, including the step
                // default that append gave it, and is not checked against the shortest delay.
                device.items.back().delay = delayOf(event);
            }
            break;
        default: // the start event and events of no known kind
            break;
        }
        // previous also tracks ignored events, so a start event between two delays stops them from
        // adding up.
        previous = &event;
    }
    // The count is capped at 65535, while items keeps every entry.
    device.itemCount = static_cast<WORD>(std::min<std::size_t>(device.items.size(), 0xFFFF));
    device.repeat = DeviceMacroRepeat(macro.repeat);
    return device;
}
