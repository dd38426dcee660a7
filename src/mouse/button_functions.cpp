/*
 * Holds the fixed tables of parameterless menu functions and of the nine page buttons, and the
 * edits a Button page makes to a ButtonMapEntry. Each assignment goes through setButtonFunction,
 * which marks the entry custom and keeps the check bit only for functions that offer it. INSTANT
 * DPI stores its value little-endian in the first two parameter bytes, which instantDpiStored
 * reads back. releaseDanglingMacros undoes macro bindings by clearing only the custom bit.
 */
#include "mouse/button_functions.h"

#include "mouse/button_function_caption.h"
#include "platform/string_table.h"

#include <algorithm>

namespace {

// clang-format off
constexpr std::array<ButtonFunctionItem, BUTTON_FUNCTION_ITEM_COUNT> kItems{{
    {32817, BF_VOLUME_UP, 123, 599},   {32818, BF_VOLUME_DOWN, 124, 598}, {32819, BF_MUTE, 125, 588},
    {32820, BF_PREV, 126, 592},        {32837, BF_NEXT, 127, 589},        {32822, BF_PAUSE, 129, 591},
    {32823, BF_CALCULATOR, 130, 581},  {32825, BF_LEFT, 131, 587},        {32826, BF_RIGHT, 132, 593},
    {32827, BF_SCROLL_UP, 133, 596},   {32828, BF_MIDDLE, 134, 594},      {32829, BF_SCROLL_DOWN, 135, 595},
    {32830, BF_FORWARD, 136, 584},     {32831, BF_BACK, 137, 580},        {32834, BF_DPI_UP, 246, 597},
    {32835, BF_DPI_DOWN, 247, 583},    {32836, BF_DPI_CYCLE, 248, 582},   {32846, BF_PROFILE_CYCLE, 249, 582},
    {32882, BF_PROFILE_CYCLE2, 217, 582}, {32844, BF_DISABLE, 138, 157},  {32848, BF_MACRO_STOP, 251, 802},
}};

constexpr std::array<PageButton, PAGE_BUTTON_COUNT> kButtons{{
    {MB_LEFT, 1089, 4, 131, 67, 44, 51, 50},
    {MB_RIGHT, 1090, 16, 132, 550, 44, 664, 50},
    {MB_FORWARD, 5, 13, 136, 67, 157, 51, 163},
    {MB_BACK, 6, 14, 137, 67, 210, 51, 216},
    {MB_DPI_UP, 7, 15, 246, 67, 322, 51, 328},
    {MB_DPI_DOWN, 12, 20, 247, 552, 322, 666, 328},
    {MB_SCROLL_UP, 9, 17, 133, 550, 156, 664, 162},
    {MB_MIDDLE, 10, 18, 134, 67, 98, 51, 104},
    {MB_SCROLL_DOWN, 11, 19, 135, 550, 210, 664, 216},
}};
// clang-format on

} // namespace

const std::array<ButtonFunctionItem, BUTTON_FUNCTION_ITEM_COUNT>& buttonFunctionItems() {
    return kItems;
}

// Linear search that returns a copy of the first item with this command; the keyboard, instant DPI
// and macro commands have no item here and give nullopt.
std::optional<ButtonFunctionItem> buttonFunctionItem(UINT command) {
    const auto found = std::find_if(kItems.begin(), kItems.end(), [command](const ButtonFunctionItem& item) {
        return item.command == command;
    });
    if (found == kItems.end())
        return std::nullopt;
    return *found;
}

const std::array<PageButton, PAGE_BUTTON_COUNT>& pageButtons() {
    return kButtons;
}

QString jostrelStatusCaption(BYTE code) {
    constexpr UINT kDpiString = 245;
    return code == BF_DPI_UP ? platform::loadUiString(kDpiString) : GetButtonFunctionCaption(code);
}

// Codes from BUTTON_FUNCTION_COUNT up also offer the toggle, so an unknown code such as 30 answers
// true.
bool FunctionHasCheckOption(BYTE code) {
    switch (code) {
    case BF_KEYBOARD:
    case BF_LEFT:
    case BF_RIGHT:
    case BF_MIDDLE:
    case BF_SCROLL_UP:
    case BF_SCROLL_DOWN:
        return true;
    default:
        return code >= BUTTON_FUNCTION_COUNT;
    }
}

void setButtonFunction(ButtonMapEntry& entry, BYTE code, bool checked) {
    // Bits 2 to 7 survive; e.g. flags 0x06 with BF_VOLUME_UP and checked true gives 0x05, since
    // volume up has no check option.
    const bool check = checked && FunctionHasCheckOption(code);
    entry.flags =
        static_cast<BYTE>((entry.flags & ~(BME_CUSTOM | BME_CHECK)) | BME_CUSTOM | (check ? BME_CHECK : 0));
    entry.function = code;
}

void assignKeyboardKeys(ButtonMapEntry& entry, std::span<const BYTE, BUTTON_PARAMETER_SIZE> keys) {
    std::copy(keys.begin(), keys.end(), entry.parameter.begin());
}

void assignInstantDpi(ButtonMapEntry& entry, UINT dpi) {
    const UINT value = std::clamp(dpi, INSTANT_DPI_MIN, INSTANT_DPI_MAX);
    // Little-endian: 1600 (0x0640) stores 0x40, then 0x06.
    entry.parameter[0] = static_cast<BYTE>(value & 0xFF);
    entry.parameter[1] = static_cast<BYTE>(value >> 8);
    // Assigned unchecked, so any earlier check bit is cleared.
    setButtonFunction(entry, BF_INSTANT_DPI, false);
}

UINT instantDpiShownValue(UINT stored) {
    // A zero from a never-set entry opens at 400.
    if (stored < INSTANT_DPI_MIN)
        return INSTANT_DPI_DEFAULT;
    return std::min(stored, INSTANT_DPI_MAX);
}

UINT instantDpiFromText(const QString& text) {
    // Leading digits only, as the edit reads them; a long run is simply too large.
    const QString trimmed = text.trimmed();
    qsizetype digits = 0;
    // The code point limit keeps only ASCII 0 to 9, since isDigit also accepts digits of other
    // scripts.
    while (digits < trimmed.size() && trimmed[digits].isDigit() && trimmed[digits].unicode() < 128)
        ++digits;
    if (digits == 0)
        return INSTANT_DPI_DEFAULT;
    // Six digits always fit a UINT; e.g. " 2500dpi" gives 2500, "50" gives 400 and "1234567" gives
    // 4000.
    if (digits > 6)
        return INSTANT_DPI_MAX;
    const UINT value = trimmed.left(digits).toUInt();
    if (value < INSTANT_DPI_MIN)
        return INSTANT_DPI_DEFAULT;
    return std::min(value, INSTANT_DPI_MAX);
}

UINT instantDpiStored(const ButtonMapEntry& entry) {
    return static_cast<UINT>(entry.parameter[0] | entry.parameter[1] << 8);
}

bool releaseDanglingMacros(MouseSettings& edited, std::size_t macroCount) {
    bool released = false;
    for (ButtonMapEntry& entry : edited.ButtonMap) {
        // The macro index must be below the new count: with three macros, an entry holding index 3
        // is released, while its function and parameter bytes stay.
        if (entry.isCustom() && entry.function == BF_MACRO && entry.parameter[0] >= macroCount) {
            entry.flags = static_cast<BYTE>(entry.flags & ~BME_CUSTOM);
            released = true;
        }
    }
    return released;
}
