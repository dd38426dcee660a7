#pragma once

#include "mouse/mouse_settings.h"
#include "platform/desktop_mouse_settings.h"

#include <algorithm>
#include <array>
#include <span>

// Whether a mouse window has something to apply: the record last taken from the pages
// differs from what the mouse's working slot holds (in any of its bytes), or a desktop value
// is wanted that the desktop does not have.
inline bool hasChangesToApply(const MouseSettings& device, const MouseSettings& pending,
                              const platform::DesktopMouseValues& current,
                              const platform::DesktopMouseValues& wanted) {
    return device != pending || current != wanted;
}

// The record a read of the mouse brought, with what the pages changed while it ran laid over
// it: every field that differs between before (the pages' record when the read started) and
// edited (the record now) keeps the pages' value, every other one takes the read's. Fields
// are the record's words, and its button entries whole.
inline MouseSettings keepEditsOver(const MouseSettings& read, const MouseSettings& before,
                                   const MouseSettings& edited) {
    static_assert(MouseSettingsLayout::ButtonMap % 4 == 0 && BUTTON_MAP_ENTRY_SIZE % 4 == 0);
    constexpr std::size_t kButtonMapEnd =
        MouseSettingsLayout::ButtonMap + BUTTON_MAP_ENTRY_SIZE * MOUSE_BUTTON_COUNT;
    std::array<BYTE, MOUSE_SETTINGS_SIZE> kept = read.encode();
    const std::array<BYTE, MOUSE_SETTINGS_SIZE> was = before.encode();
    const std::array<BYTE, MOUSE_SETTINGS_SIZE> now = edited.encode();
    std::size_t offset = 0;
    while (offset < MOUSE_SETTINGS_SIZE) {
        const bool inButtonMap = offset >= MouseSettingsLayout::ButtonMap && offset < kButtonMapEnd;
        const std::size_t size = inButtonMap ? BUTTON_MAP_ENTRY_SIZE : 4;
        const auto field = [offset, size](const auto& bytes) {
            return std::span<const BYTE>(bytes).subspan(offset, size);
        };
        if (!std::ranges::equal(field(was), field(now)))
            std::ranges::copy(field(now), kept.begin() + static_cast<std::ptrdiff_t>(offset));
        offset += size;
    }
    return MouseSettings::decode(kept);
}
