#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QString>

// The keys held down on a full-size keyboard, as the page's message strip names them: at
// most six HID usages in the order they went down, no repeats.
class PressedKeys {
public:
    static constexpr std::size_t kMaxKeys = 6;

    // Whether the strip must be rebuilt: a key-down that was listed (or already was), or
    // any key-up. A seventh key's down changes nothing and asks for nothing.
    bool KeyDown(std::uint32_t usage);
    bool KeyUp(std::uint32_t usage);

    const std::vector<std::uint32_t>& Usages() const { return m_usages; }

private:
    std::vector<std::uint32_t> m_usages;
};

struct MouseButtonsHeld {
    bool left = false;
    bool middle = false;
    bool right = false;
};

struct PressedKeysText {
    QString text;
    bool shown = false;
};

// "A + B +  M-L": key names joined by " + ", mouse buttons after " +  ". name gives a
// usage's key name.
PressedKeysText BuildPressedKeysText(const std::vector<std::uint32_t>& usages, const MouseButtonsHeld& mouse,
                                     QString (*name)(std::uint32_t usage));
