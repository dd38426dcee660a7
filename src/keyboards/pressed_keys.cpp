/*
 * Tracks held keys for the message strip and renders them, with held mouse buttons, as one line of
 * text.
 */
#include "keyboards/pressed_keys.h"

#include <algorithm>

bool PressedKeys::KeyDown(std::uint32_t usage) {
    // The size test comes before the duplicate test, so with six keys held even a repeated down of
    // a listed key returns false.
    if (m_usages.size() >= kMaxKeys)
        return false;
    if (std::find(m_usages.begin(), m_usages.end(), usage) == m_usages.end())
        m_usages.push_back(usage);
    return true;
}

bool PressedKeys::KeyUp(std::uint32_t usage) {
    // Removes the usage if it is listed; an unlisted usage still asks for a rebuild.
    std::erase(m_usages, usage);
    return true;
}

PressedKeysText BuildPressedKeysText(const std::vector<std::uint32_t>& usages, const MouseButtonsHeld& mouse,
                                     QString (*name)(std::uint32_t usage)) {
    PressedKeysText result;
    const auto addMouse = [&result](bool held, const char* button) {
        if (!held)
            return;
        if (result.text.isEmpty())
            result.text = QString::fromLatin1(button);
        else
            result.text += QStringLiteral(" +  ") + QString::fromLatin1(button);
    };
    // With no keys, the first held button stands alone, and shown is true only if some button is
    // held.
    if (usages.empty()) {
        addMouse(mouse.left, "M-L");
        addMouse(mouse.middle, "M-M");
        addMouse(mouse.right, "M-R");
        result.shown = !result.text.isEmpty();
        return result;
    }
    for (const std::uint32_t usage : usages) {
        // Only the low byte reaches name: usage 0x0704 is named as 0x04.
        const QString keyName = name(usage & 0xFF);
        if (result.text.isEmpty())
            result.text = keyName;
        else
            result.text += QStringLiteral(" + ") + keyName;
    }
    // With keys listed the mouse buttons always follow a separator.
    if (mouse.left)
        result.text += QStringLiteral(" +  M-L");
    if (mouse.middle)
        result.text += QStringLiteral(" +  M-M");
    if (mouse.right)
        result.text += QStringLiteral(" +  M-R");
    result.shown = true;
    return result;
}
