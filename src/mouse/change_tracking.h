#pragma once

#include "mouse/mouse_settings.h"
#include "platform/desktop_mouse_settings.h"

// Whether a mouse window has something to apply: the record last taken from the pages
// differs from what the mouse's working slot holds (in any of its bytes), or a desktop value
// is wanted that the desktop does not have.
inline bool hasChangesToApply(const MouseSettings& device, const MouseSettings& pending,
                              const platform::DesktopMouseValues& current,
                              const platform::DesktopMouseValues& wanted) {
    return device != pending || current != wanted;
}
