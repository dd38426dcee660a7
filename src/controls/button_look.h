#pragma once

#include "platform/win_types.h"

#include <QFont>
#include <QString>

// Everything an owner sets on a skinned button: its faces and icons, its texts with their
// fonts and colours, its tint and tooltip, its looks, its behaviour and its check. A plain
// value: a button shows one, and a key position keeps one while no window of its kind exists.
struct ButtonLook {
    // PNG resource ids; 0 is none. The faces are drawn at the button's size.
    UINT imageId = 0;
    UINT checkedImageId = 0;
    // The checked face is used only with this set (and checkedImageId not 0).
    bool hasCheckedImage = false;
    // Icons at their own size: the first centred at three quarters of the width and a quarter
    // of the height, the second centred across at two thirds of the height.
    UINT iconId = 0;
    UINT icon2Id = 0;
    // Drawn in place of the two captions; a width or height of 0 is the button's own.
    UINT overlayId = 0;
    int overlayX = 0;
    int overlayY = 0;
    int overlayWidth = 0;
    int overlayHeight = 0;

    // Both captions cover the whole button in captionColour: the first in the default font,
    // the second in its own.
    QString caption;
    QString fontCaption;
    QFont captionFont;
    COLORREF captionColour = 0;
    // The region texts: the top-left third, the top band right of it, the lower two thirds.
    QString cornerText;
    QFont cornerFont;
    COLORREF cornerColour = 0;
    QString upperText;
    QFont upperFont;
    COLORREF upperColour = 0;
    QString lowerText;
    QFont lowerFont;
    COLORREF lowerColour = 0;
    // The text format (DT_* flags) of all five texts.
    UINT textFormat = 0;
    // Laid over the face and the captions at a fifth of full strength; 0 is none.
    COLORREF tint = 0;
    // Empty: no tooltip.
    QString toolTip;

    // The checked face instead of the normal one.
    bool checkedLook = false;
    // The grey face whatever the press, hover or check.
    bool disabledLook = false;
    // A click flips checked; a checked button without the checked look shows a red frame.
    bool checkBox = false;
    bool checked = false;
    // Holding the button repeats its click.
    bool autoRepeat = false;
    bool noHandCursor = false;
    // A double click that reaches the button flips the checked look.
    bool doubleClickToggles = false;

    bool operator==(const ButtonLook&) const = default;
};
