/*
 * Gives each key of the picker's picture a fixed bit of the 17-byte remap target and the HID usage
 * that toggles it, and reads or changes those bits. Compile-time checks make sure that no two keys
 * share a bit or a nonzero usage, so changing one key never touches another. Lookups turn a usage
 * or a control id into a table index, and the selection functions then work on that key's bit
 * alone, leaving every other bit of the target as it was.
 */
#include "keyentry/remap_target.h"

#include <algorithm>

namespace {

// The usage given to the keys that can only be clicked (FN and the three mouse keys); both the
// uniqueness check and KeyIndexOfUsage skip it, so these keys can share it.
constexpr BYTE kClickOnly = 0;

} // namespace

// Index order of the picture: function row, digit row, the three letter rows, the bottom
// row, then the mouse keys.
constexpr std::array<RemapTargetKey, KEY_PICKER_KEY_COUNT> RemapTargetKeys{{
    {1000, "ESC", 1, 0x01, 0x29},
    {1001, "F1", 2, 0x01, 0x3A},
    {1002, "F2", 3, 0x01, 0x3B},
    {1003, "F3", 4, 0x01, 0x3C},
    {1004, "F4", 5, 0x01, 0x3D},
    {1005, "F5", 6, 0x01, 0x3E},
    {1006, "F6", 7, 0x01, 0x3F},
    {1007, "F7", 8, 0x01, 0x40},
    {1008, "F8", 9, 0x01, 0x41},
    {1009, "F9", 10, 0x01, 0x42},
    {1010, "F10", 11, 0x01, 0x43},
    {1011, "F11", 12, 0x01, 0x44},
    {1012, "F12", 13, 0x01, 0x45},
    {1068, "PS", 14, 0x01, 0x46},
    {1073, "ScrLk", 15, 0x01, 0x47},
    {1081, "Pause", 15, 0x80, 0x48},
    {1020, "~`", 2, 0x02, 0x35},
    {1021, "!1", 3, 0x02, 0x1E},
    {1022, "@2", 4, 0x02, 0x1F},
    {1023, "#3", 5, 0x02, 0x20},
    {1024, "$4", 6, 0x02, 0x21},
    {1025, "%5", 7, 0x02, 0x22},
    {1026, "^6", 8, 0x02, 0x23},
    {1027, "&&7", 9, 0x02, 0x24},
    {1028, "*8", 10, 0x02, 0x25},
    {1029, "(9", 11, 0x02, 0x26},
    {1091, ")0", 12, 0x02, 0x27},
    {1031, "_-", 13, 0x02, 0x2D},
    {1032, "+=", 14, 0x02, 0x2E},
    {1033, "<-", 3, 0x80, 0x2A},
    {1013, "INS", 4, 0x80, 0x49},
    {1085, "HOME", 5, 0x80, 0x4A},
    {1076, "PGUP", 6, 0x80, 0x4B},
    {1082, "NUM", 7, 0x80, 0x53},
    {1014, "/", 8, 0x80, 0x54},  // keypad
    {1096, "*", 9, 0x80, 0x55},  // keypad
    {1097, "-", 10, 0x80, 0x56}, // keypad
    {1034, "Tab", 2, 0x04, 0x2B},
    {1035, "Q", 3, 0x04, 0x14},
    {1036, "W", 4, 0x04, 0x1A},
    {1037, "E", 5, 0x04, 0x08},
    {1038, "R", 6, 0x04, 0x15},
    {1039, "T", 7, 0x04, 0x17},
    {1061, "Y", 8, 0x04, 0x1C},
    {1062, "U", 9, 0x04, 0x18},
    {1063, "I", 10, 0x04, 0x0C},
    {1055, "O", 11, 0x04, 0x12},
    {1065, "P", 12, 0x04, 0x13},
    {1066, "{[", 13, 0x04, 0x2F},
    {1067, "}]", 14, 0x04, 0x30},
    {1059, "\\|", 15, 0x04, 0x31},
    {1060, "Del", 5, 0x40, 0x4C}, // editing block
    {1086, "END", 6, 0x40, 0x4D},
    {1075, "PGDN", 7, 0x40, 0x4E},
    {1105, "7", 8, 0x40, 0x5F},  // keypad
    {1106, "8", 9, 0x40, 0x60},  // keypad
    {1107, "9", 11, 0x80, 0x61}, // keypad
    {1108, "+", 12, 0x80, 0x57}, // keypad
    {1040, "Caps", 2, 0x08, 0x39},
    {1041, "A", 3, 0x08, 0x04},
    {1042, "S", 4, 0x08, 0x16},
    {1043, "D", 5, 0x08, 0x07},
    {1044, "F", 6, 0x08, 0x09},
    {1045, "G", 7, 0x08, 0x0A},
    {1052, "H", 8, 0x08, 0x0B},
    {1053, "J", 9, 0x08, 0x0D},
    {1054, "K", 10, 0x08, 0x0E},
    {1064, "L", 11, 0x08, 0x0F},
    {1056, ":;", 12, 0x08, 0x33},
    {1092, "\"'", 13, 0x08, 0x34},
    {1058, "ENTER", 15, 0x08, 0x28}, // main
    {1102, "4", 7, 0x20, 0x5C},      // keypad
    {1103, "5", 8, 0x20, 0x5D},      // keypad
    {1104, "6", 9, 0x20, 0x5E},      // keypad
    {1046, "Shift", 2, 0x10, 0xE1},  // left
    {1057, "K45", 3, 0x10, 0x64},
    {1047, "Z", 4, 0x10, 0x1D},
    {1048, "X", 5, 0x10, 0x1B},
    {1049, "C", 6, 0x10, 0x06},
    {1050, "V", 7, 0x10, 0x19},
    {1051, "B", 8, 0x10, 0x05},
    {1069, "N", 9, 0x10, 0x11},
    {1070, "M", 10, 0x10, 0x10},
    {1071, "<,", 11, 0x10, 0x36},
    {1072, ">.", 12, 0x10, 0x37},
    {1093, "?/", 13, 0x10, 0x38},
    {1074, "Shift", 15, 0x10, 0xE5}, // right
    {1087, "UP", 5, 0x20, 0x52},
    {1099, "1", 6, 0x20, 0x59},      // keypad
    {1100, "2", 14, 0x80, 0x5A},     // keypad
    {1101, "3", 13, 0x80, 0x5B},     // keypad
    {1109, "Enter", 15, 0x40, 0x58}, // keypad
    {1077, "Ctrl", 2, 0x20, 0xE0},   // left
    {1078, "Win", 2, 0x40, 0xE3},    // left
    {1079, "Alt", 3, 0x20, 0xE2},    // left
    {1080, "Space", 4, 0x40, 0x2C},
    {1094, "Alt", 11, 0x20, 0xE6}, // right
    {1019, "FN", 0, 0x02, kClickOnly},
    {1083, "MENU", 12, 0x20, 0x65},
    {1084, "Ctrl", 12, 0x40, 0xE4}, // right
    {1089, "LEFT", 13, 0x20, 0x50},
    {1088, "DOWN", 13, 0x40, 0x51},
    {1090, "RIGHT", 14, 0x20, 0x4F},
    {1098, "0", 14, 0x40, 0x62},   // keypad
    {1110, "Del", 15, 0x20, 0x63}, // keypad
    {1111, "MouseL", 0, 0x04, kClickOnly},
    {1095, "MouseM", 0, 0x08, kClickOnly},
    {1112, "MouseR", 0, 0x10, kClickOnly},
}};

namespace {

// Replays the table over an all-clear target. Each key's byte must lie inside the 17 bytes, and
// its mask must be a single bit: mask & (mask - 1) is 0 only for a power of two, e.g. 0x20 & 0x1F
// = 0. That bit must also not be set already by an earlier key.
constexpr bool bitsAreDistinct() {
    RemapTarget seen{};
    for (const RemapTargetKey& key : RemapTargetKeys) {
        if (key.byte >= REMAP_TARGET_SIZE || key.mask == 0 || (key.mask & (key.mask - 1)) != 0)
            return false;
        if ((seen[key.byte] & key.mask) != 0)
            return false;
        seen[key.byte] = static_cast<BYTE>(seen[key.byte] | key.mask);
    }
    return true;
}
static_assert(bitsAreDistinct(), "every key has a bit of its own");

// Compares each pair once, with j starting after i, so the 108 keys take 5778 comparisons at
// compile time; only nonzero usages have to be unique.
constexpr bool usagesAreDistinct() {
    for (std::size_t i = 0; i < RemapTargetKeys.size(); ++i) {
        for (std::size_t j = i + 1; j < RemapTargetKeys.size(); ++j) {
            if (RemapTargetKeys[i].usage != kClickOnly &&
                RemapTargetKeys[i].usage == RemapTargetKeys[j].usage)
                return false;
        }
    }
    return true;
}
static_assert(usagesAreDistinct(), "a physical key toggles one key");

} // namespace

bool IsKeySelected(const RemapTarget& target, std::size_t index) {
    if (index >= RemapTargetKeys.size())
        return false;
    const RemapTargetKey& key = RemapTargetKeys[index];
    return (target[key.byte] & key.mask) != 0;
}

// Only the key's own mask bit changes. The cast back to BYTE is needed because | and & promote to
// int; e.g. clearing mask 0x10 from 0x35 gives 0x25.
void SelectKey(RemapTarget& target, std::size_t index, bool selected) {
    if (index >= RemapTargetKeys.size())
        return;
    const RemapTargetKey& key = RemapTargetKeys[index];
    if (selected)
        target[key.byte] = static_cast<BYTE>(target[key.byte] | key.mask);
    else
        target[key.byte] = static_cast<BYTE>(target[key.byte] & ~key.mask);
}

std::vector<std::size_t> SelectedKeys(const RemapTarget& target) {
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < RemapTargetKeys.size(); ++i) {
        if (IsKeySelected(target, i))
            keys.push_back(i);
    }
    return keys;
}

// Starts from a copy of base, so bits that belong to no key and keys already set there both
// survive; a repeated index sets the same bit again and has no further effect.
RemapTarget RemapTargetOf(const std::vector<std::size_t>& keys, const RemapTarget& base) {
    RemapTarget target = base;
    for (const std::size_t index : keys)
        SelectKey(target, index, true);
    return target;
}

// Selects every key on an all-clear target, so the result has one bit per key, 108 bits in all.
RemapTarget KeyBitsMask() {
    RemapTarget mask{};
    for (std::size_t i = 0; i < RemapTargetKeys.size(); ++i)
        SelectKey(mask, i, true);
    return mask;
}

// Values outside 1 to 255 return nothing before any search, since 0 is the click-only usage and a
// BYTE can never hold more than 0xFF. Within that range the first match is the only one, because
// usages are distinct; e.g. 0x29 gives index 0 (ESC).
std::optional<std::size_t> KeyIndexOfUsage(int usage) {
    if (usage <= 0 || usage > 0xFF)
        return std::nullopt;
    const auto found =
        std::find_if(RemapTargetKeys.begin(), RemapTargetKeys.end(), [usage](const RemapTargetKey& key) {
            return key.usage != kClickOnly && key.usage == usage;
        });
    if (found == RemapTargetKeys.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - RemapTargetKeys.begin());
}

// Linear search by the key button's control id; an id that belongs to no key gives nothing.
std::optional<std::size_t> KeyIndexOfControl(UINT controlId) {
    const auto found =
        std::find_if(RemapTargetKeys.begin(), RemapTargetKeys.end(),
                     [controlId](const RemapTargetKey& key) { return key.controlId == controlId; });
    if (found == RemapTargetKeys.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - RemapTargetKeys.begin());
}

// The count is written before the limit is checked, clamped to 255, so it holds the number of
// checked keys even when the toggle is refused. For example, checkedKeys 7 sets count to 7 and
// returns false with the bit left as it was, while 6 is still accepted.
bool ApplyKeyToggle(RemapTarget& target, BYTE& count, std::size_t index, bool checked,
                    std::size_t checkedKeys) {
    count = static_cast<BYTE>(std::min<std::size_t>(checkedKeys, 0xFF));
    if (checkedKeys > KEY_PICKER_MAX_KEYS)
        return false;
    SelectKey(target, index, checked);
    return true;
}
