#pragma once

#include "platform/win_types.h"

#include <QString>

// The mouse Button page that shows the key-combination window: on OK the window hands it
// the recorded combination. The pages stand above the key entry windows, so they implement
// this; the window reaches a page that does not only by its DEFAULT command.
class IKeyCombinationOwner {
public:
    virtual ~IKeyCombinationOwner() = default;

    // Makes the page's current button a keyboard button. text is the combination as the
    // window shows it (not the button's caption); sixBytes points to the modifier byte
    // followed by the five key usages (KEY_COMBINATION_KEY_BYTES bytes).
    virtual void AssignKeyboardKey(const QString& text, const BYTE* sixBytes) = 0;
};

// The Button page's command that gives the current button its default function back; the
// window posts it when OK finds nothing to hand over to a page that wants it.
inline constexpr UINT ID_BUTTON_DEFAULT = 32814;
