#pragma once

#include "mouse/mouse_settings.h"

#include <array>
#include <optional>
#include <span>

#include <QString>

// What the Button pages of every mouse write into a button's function record: the menu's
// commands with their codes and captions, the nine page buttons with their record slots,
// and the edits a page makes.

inline constexpr UINT ID_BUTTON_KEYBOARD = 32815;
inline constexpr UINT ID_BUTTON_INSTANT_DPI = 32832;
inline constexpr UINT ID_BUTTON_MACRO_STOP = 32848;
inline constexpr UINT ID_BUTTON_FIRST_MACRO = 32849;
inline constexpr std::size_t BUTTON_MACRO_COMMAND_COUNT = 30;
inline constexpr UINT ID_BUTTON_LAST_MACRO = ID_BUTTON_FIRST_MACRO + BUTTON_MACRO_COMMAND_COUNT - 1;

// A menu item that assigns a function without a parameter.
struct ButtonFunctionItem {
    UINT command;
    BYTE code;
    UINT caption; // string id
    UINT icon;
};
inline constexpr std::size_t BUTTON_FUNCTION_ITEM_COUNT = 21;
const std::array<ButtonFunctionItem, BUTTON_FUNCTION_ITEM_COUNT>& buttonFunctionItems();
std::optional<ButtonFunctionItem> buttonFunctionItem(UINT command);

// One of the nine buttons in the order a Button page numbers them.
struct PageButton {
    MouseButtonSlot slot;
    UINT control;        // the function button
    UINT checkControl;   // its check toggle
    UINT defaultCaption; // string id
    int x, y;            // function button, 114 x 30
    int checkX, checkY;  // toggle, 16 x 16
};
inline constexpr std::size_t PAGE_BUTTON_COUNT = 9;
const std::array<PageButton, PAGE_BUTTON_COUNT>& pageButtons();

// The Jostrel's Status page names DPI UP plainly "DPI"; every other code as everywhere.
QString jostrelStatusCaption(BYTE code);

// Whether the function offers the check toggle.
bool FunctionHasCheckOption(BYTE code);

// A function without parameter; the parameter bytes stay as they were. checked is the page's
// remembered toggle state, dropped when the function has no check option.
void setButtonFunction(ButtonMapEntry& entry, BYTE code, bool checked);
// KEYBOARD with the modifier byte and five usages.
void assignKeyboardKeys(ButtonMapEntry& entry, std::span<const BYTE, BUTTON_PARAMETER_SIZE> keys);
// INSTANT DPI with its value, clamped to the popup's range.
void assignInstantDpi(ButtonMapEntry& entry, UINT dpi);

// The INSTANT DPI popup's range and start value.
inline constexpr UINT INSTANT_DPI_MIN = 100;
inline constexpr UINT INSTANT_DPI_MAX = 4000;
inline constexpr UINT INSTANT_DPI_DEFAULT = 400;
// The value the popup opens with for a stored one.
UINT instantDpiShownValue(UINT stored);
// The value OK takes from the typed text: no number or below the range gives the default,
// above the range the highest value.
UINT instantDpiFromText(const QString& text);
// The stored value of an entry, whatever function it holds.
UINT instantDpiStored(const ButtonMapEntry& entry);

// After the device macros changed: a button bound to a macro that is gone gets its built-in
// function back. Returns whether any button was released.
bool releaseDanglingMacros(MouseSettings& edited, std::size_t macroCount);
