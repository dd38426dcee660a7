#pragma once

#include "platform/win_types.h"

#include <QFont>
#include <QString>

// What a key button holds between two windows of its kind: its texts with their fonts and
// colours, its face and icon images, its look and its check state. A window that is
// created again shows what its keys held when the last one went, until it sets them anew.
struct KeyButtonState {
    QString caption;
    QString fontCaption;
    QString upperText;
    QString lowerText;
    QString cornerText;
    QString toolTip;
    QFont fontCaptionFont;
    QFont upperFont;
    QFont lowerFont;
    QFont cornerFont;
    COLORREF captionColour = 0;
    COLORREF upperColour = 0;
    COLORREF lowerColour = 0;
    COLORREF cornerColour = 0;
    COLORREF tint = 0;
    UINT textFormat = 0;
    UINT imageId = 0;
    QString imageType;
    UINT checkedImageId = 0;
    QString checkedImageType;
    UINT iconId = 0;
    QString iconType;
    UINT icon2Id = 0;
    QString icon2Type;
    UINT overlayId = 0;
    int overlayX = 0;
    int overlayY = 0;
    int overlayWidth = 0;
    int overlayHeight = 0;
    bool hasCheckedImage = false;
    bool checkedLook = false;
    bool checkBox = false;
    bool checked = false;
    bool autoRepeat = false;
    bool noHandCursor = false;
    bool doubleClickToggles = false;
    bool disabledLook = false;

    bool operator==(const KeyButtonState&) const = default;
};
