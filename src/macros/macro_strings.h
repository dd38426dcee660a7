/*
 * Holds the string-table ids of the macro texts. They are loaded through platform::loadUiString.
 * The ids are not consecutive: 142 to 146, 152 and 157 are not among them.
 */
#pragma once

#include "platform/win_types.h"

// String-table ids of the macro texts.
inline constexpr UINT IDS_MACRO_DEVICE_FULL = 140; // a device macro that the store cannot take
inline constexpr UINT IDS_MACRO_TOO_LONG = 141;    // an event that the macro cannot take
inline constexpr UINT IDS_MACRO_KEYBOARD = 147;
inline constexpr UINT IDS_MACRO_MOUSE = 148;
inline constexpr UINT IDS_MACRO_DELAY = 149;
inline constexpr UINT IDS_MACRO_ITEMS_RECORDED = 150;
inline constexpr UINT IDS_MACRO_SEC = 151;
// Shown by MacroNameCheckText for a name that CheckMacroName finds empty.
inline constexpr UINT IDS_MACRO_NO_NAME = 153;
// Shown for a name that another macro of the list already has.
inline constexpr UINT IDS_MACRO_NAME_TAKEN = 154;
inline constexpr UINT IDS_MACRO_DOWN = 155;
inline constexpr UINT IDS_MACRO_UP = 156;
inline constexpr UINT IDS_MACRO_CLICK = 158;
inline constexpr UINT IDS_MACRO_WHEEL_UP = 159;
inline constexpr UINT IDS_MACRO_WHEEL_DOWN = 160;
inline constexpr UINT IDS_MACRO_LEFT_BUTTON = 161;
inline constexpr UINT IDS_MACRO_RIGHT_BUTTON = 162;
inline constexpr UINT IDS_MACRO_MIDDLE_BUTTON = 163;
inline constexpr UINT IDS_MACRO_ABSOLUTE_POSITION = 164;
inline constexpr UINT IDS_MACRO_RELATIVE_POSITION = 165;
inline constexpr UINT IDS_MACRO_RANDOM_DELAY = 166;
// Together with IDS_MACRO_DELAY, this makes the add-delay dialog's title for a new item.
inline constexpr UINT IDS_MACRO_ADD = 167;
inline constexpr UINT IDS_MACRO_HOUR = 168;
inline constexpr UINT IDS_MACRO_MINUTE = 169;
inline constexpr UINT IDS_MACRO_TILL = 170;
inline constexpr UINT IDS_MACRO_KEY_WAIT = 171;
