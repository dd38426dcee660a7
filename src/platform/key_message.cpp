/*
 * Turns Qt key events into the message, virtual key and key data that a Windows-style message loop
 * reads. A key is found by its Linux key code, taken from the X key code where the platform gives
 * one, and looked up through translateLinuxKey. The result is then packed into the key data's
 * repeat count, scan code and flag bits.
 */
#include "platform/key_message.h"

#include "platform/virtual_keys.h"

#include <algorithm>

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Under X11 and Wayland the native scan code is the X key code: the Linux key code + 8.
bool nativeCodesAreXKeycodes() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

bool isKeypadDigit(int key) {
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Period || key == Qt::Key_Comma;
}

constexpr std::uint16_t kPauseMakeCode = 0x45;

} // namespace

KeyMessage makeKeyMessage(const KeyTranslation& key, bool down, bool autoRepeat, int repeatCount,
                          bool altHeld, bool controlHeld) {
    KeyMessage result;
    result.message = makeKeyRecord(key, down, altHeld, controlHeld).Message;
    result.virtualKey = key.virtualKey;

    std::uint32_t scanCode = key.makeCode & 0xFF;
    // Only the low byte of the make code is kept, and the E0 prefix becomes the extended bit.
    bool extended = key.prefixFlags & RI_KEY_E0;
    // A key with the E1 prefix is reported with 0x45 instead of its own make code.
    if (key.prefixFlags & RI_KEY_E1) {
        scanCode = kPauseMakeCode;
    } else if (key.virtualKey == VK_NUMLOCK) {
        extended = true;
    }

    // For example, a key-down with repeatCount 0 becomes 1 and one with 70000 becomes 0xFFFF. A
    // release counts 1 whatever was passed.
    const std::uint32_t repeat = down ? static_cast<std::uint32_t>(std::clamp(repeatCount, 1, 0xFFFF)) : 1;
    // For example, make code 0x1E pressed once gives 0x001E0001.
    std::uint32_t data = repeat | scanCode << KEYDATA_SCAN_SHIFT;
    if (extended)
        data |= KEYDATA_EXTENDED;
    const bool system = result.message == WM_SYSKEYDOWN || result.message == WM_SYSKEYUP;
    // Alt's own release no longer has Alt down.
    const bool altDown = key.virtualKey == VK_MENU ? down : altHeld;
    // The Alt bit goes only on the WM_SYS messages that makeKeyRecord chose.
    if (system && altDown)
        data |= KEYDATA_ALT_DOWN;
    if (!down || autoRepeat)
        data |= KEYDATA_WAS_DOWN;
    if (!down)
        data |= KEYDATA_RELEASED;
    result.keyData = data;
    return result;
}

std::optional<KeyTranslation> translateKeyEvent(const QKeyEvent& event) {
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    int linuxKey = 0;
    // Scan codes below 8 cannot be X key codes, so those events fall back to the Qt key.
    if (event.nativeScanCode() >= 8 && nativeCodesAreXKeycodes())
        linuxKey = static_cast<int>(event.nativeScanCode()) - 8;
    else
        linuxKey = linuxKeyFromQtKey(event.key(), keypad);
    return translateLinuxKey(linuxKey, !keypad || isKeypadDigit(event.key()));
}

std::optional<KeyMessage> keyMessageFromEvent(const QKeyEvent& event) {
    const bool down = event.type() == QEvent::KeyPress;
    // Qt sends a release before each repeated press. Dropping that release leaves an unbroken run
    // of key-downs, as a held key gives.
    if (!down && event.isAutoRepeat())
        return std::nullopt;
    const auto key = translateKeyEvent(event);
    if (!key)
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return makeKeyMessage(*key, down, event.isAutoRepeat(), event.count(),
                          modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::ControlModifier));
}
