/*
 * Maps a key-down on the computer's keyboard to a control of the split key picker, and applies a
 * picker check change to the target bitmap and key count. SplitPickerKeyOf tries Shift, the digit,
 * letter, keypad-digit and function-key ranges, then a linear scan of kRows, so a key inside a
 * range never reaches the table. ApplySplitKeyCheck sets the key's layout-dependent bit through
 * SplitKeyBitOf and keeps the count of selected keys.
 */
#include "keyboards/split_picker_keys.h"

#include "platform/virtual_keys.h"

#include <array>
#include <utility>

namespace {

// One virtual key, the picker control it selects, and the withFn flag copied into the resulting
// press.
struct VirtualKeyRow {
    unsigned virtualKey;
    UINT controlId;
    bool withFn;
};

// Letters by the US caption of the key.
constexpr std::array<UINT, 26> kLetterControls{1041, 1051, 1049, 1043, 1037, 1044, 1045, 1052, 1063,
                                               1053, 1054, 1064, 1070, 1069, 1055, 1065, 1035, 1038,
                                               1042, 1039, 1062, 1050, 1036, 1048, 1061, 1047};
// The keypad digits 0 to 9 select the key with that digit in the Fn layer.
constexpr std::array<UINT, 10> kKeypadDigitControls{1069, 1053, 1054, 1064, 1062,
                                                    1063, 1055, 1027, 1028, 1029};

// An input method editor's stand-in for the key it is processing.
constexpr unsigned kProcessKey = 0xE5;

constexpr UINT kLeftShiftControl = 1046;
constexpr UINT kRightShiftControl = 1074;

// Searched front to back and the first match wins; several virtual keys may select one control, as
// VK_HANGUL and kProcessKey do.
constexpr std::array<VirtualKeyRow, 42> kRows{{
    {VK_BACK, 1033, false},      {VK_TAB, 1034, false},       {VK_RETURN, 1058, false},
    {VK_CONTROL, 1077, false},   {VK_MENU, 1079, false},      {VK_PAUSE, 1037, true},
    {VK_CAPITAL, 1040, false},   {VK_HANGUL, 1094, false},    {kProcessKey, 1094, false},
    {VK_HANJA, 1084, false},     {VK_ESCAPE, 1000, false},    {VK_SPACE, 1080, false},
    {VK_PRIOR, 1076, false},     {VK_NEXT, 1075, false},      {VK_END, 1086, false},
    {VK_HOME, 1085, false},      {VK_LEFT, 1089, false},      {VK_UP, 1087, false},
    {VK_RIGHT, 1090, false},     {VK_DOWN, 1088, false},      {VK_INSERT, 1013, false},
    {VK_DELETE, 1060, false},    {'0', 1091, false},          {VK_LWIN, 1078, false},
    {VK_APPS, 1083, false},      {VK_MULTIPLY, 1056, true},   {VK_ADD, 1065, true},
    {VK_SUBTRACT, 1091, true},   {VK_DIVIDE, 1070, true},     {VK_NUMLOCK, 1035, true},
    {VK_SCROLL, 1036, true},     {VK_OEM_1, 1056, false},     {VK_OEM_PLUS, 1032, false},
    {VK_OEM_COMMA, 1071, false}, {VK_OEM_MINUS, 1031, false}, {VK_OEM_PERIOD, 1072, false},
    {VK_OEM_2, 1093, false},     {VK_OEM_3, 1020, false},     {VK_OEM_4, 1066, false},
    {VK_OEM_5, 1059, false},     {VK_OEM_6, 1067, false},     {VK_OEM_7, 1092, false},
}};

} // namespace

std::optional<SplitPickerKeyPress> SplitPickerKeyOf(unsigned virtualKey, std::uint32_t keyData) {
    // Shift is split by comparing the whole key data with the left-Shift value; any other value
    // counts as right Shift.
    if (virtualKey == VK_SHIFT)
        return SplitPickerKeyPress{
            keyData == SPLIT_LEFT_SHIFT_KEY_DATA ? kLeftShiftControl : kRightShiftControl, false};
    // Digits 1 to 9 select consecutive controls: '4' gives 1021 + 3 = 1024.
    if (virtualKey >= '1' && virtualKey <= '9')
        return SplitPickerKeyPress{1021 + (virtualKey - '1'), false};
    // Virtual keys 'A' to 'Z' equal their ASCII capitals, so 'C' - 'A' = 2 picks
    // kLetterControls[2].
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return SplitPickerKeyPress{kLetterControls[virtualKey - 'A'], false};
    // Keypad digits are the only range with withFn set.
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return SplitPickerKeyPress{kKeypadDigitControls[virtualKey - VK_NUMPAD0], true};
    // F1 to F12 are controls 1001 to 1012.
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        return SplitPickerKeyPress{1001 + (virtualKey - VK_F1), false};
    for (const VirtualKeyRow& row : kRows) {
        if (row.virtualKey == virtualKey)
            return SplitPickerKeyPress{row.controlId, row.withFn};
    }
    return std::nullopt;
}

void ApplySplitKeyCheck(SplitKeyBitmap& targetKeys, BYTE& selectedCount, std::size_t keyIndex, bool checked,
                        int layoutCode) {
    // An index outside the table changes neither the bitmap nor the count.
    if (keyIndex >= SPLIT_KEY_COUNT)
        return;
    // For the backslash key this is the ISO bit under layout code 105 and the ANSI bit under any
    // other.
    SetKeyBit(targetKeys, SplitKeyBitOf(keyIndex, layoutCode), checked);
    // FN only marks the selection; it is not one of the keys counted.
    if (keyIndex == SPLIT_FN_KEY)
        return;
    // Unchecking with the count at 0 leaves it at 0.
    if (checked)
        ++selectedCount;
    else if (selectedCount > 0)
        --selectedCount;
}
