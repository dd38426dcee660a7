/*
 * Defines the table of the 111 key tiles and the order in which source-key bitmaps are decoded,
 * and checks both at compile time. The tiles' array index is the key index used throughout.
 * GetKeyIndex reads a bitmap by testing tiles in GetKeyIndexOrder, and SourceKeysOf builds a
 * bitmap from an index. FindRecordOfKey ties them to a reprogram block by decoding each record in
 * use. FullKeyIndexOfControl and IsPopupKey answer, for a clicked control, which tile it is and
 * how a click on it behaves.
 */
#include "keyboards/full_key_positions.h"

#include <algorithm>

// Bytes 0 to 5 hold the modifiers, one each in bit 0x01; byte 19 mask 0x02 is the Fn key.
constexpr std::array<FullKeyPosition, FULL_KEY_COUNT> FullKeyPositions{{
    {1000, "ESC", 12, 0x02, KeyClick::EditKey},       // 0
    {1001, "F1", 18, 0x04, KeyClick::EditKey},        // 1
    {1002, "F2", 15, 0x08, KeyClick::EditKey},        // 2
    {1003, "F3", 18, 0x08, KeyClick::EditKey},        // 3
    {1004, "F4", 19, 0x08, KeyClick::EditKey},        // 4
    {1005, "F5", 18, 0x10, KeyClick::EditKey},        // 5
    {1006, "F6", 19, 0x10, KeyClick::EditKey},        // 6
    {1007, "F7", 18, 0x20, KeyClick::EditKey},        // 7
    {1008, "F8", 19, 0x20, KeyClick::EditKey},        // 8
    {1009, "F9", 18, 0x40, KeyClick::EditKey},        // 9
    {1010, "F10", 19, 0x40, KeyClick::EditKey},       // 10
    {1011, "F11", 18, 0x80, KeyClick::EditKey},       // 11
    {1012, "F12", 19, 0x80, KeyClick::EditKey},       // 12
    {1113, "DELETE", 6, 0x40, KeyClick::EditKey},     // 13
    {1073, "Scroll", 15, 0x01, KeyClick::EditKey},    // 14
    {1081, "Pause", 16, 0x01, KeyClick::EditKey},     // 15
    {1122, "Clear", 15, 0x10, KeyClick::EditKey},     // 16
    {1095, "X1", 6, 0x80, KeyClick::Popup},           // 17
    {1015, "X2", 8, 0x80, KeyClick::Popup},           // 18
    {1111, "X3", 10, 0x04, KeyClick::Popup},          // 19
    {1112, "X4", 11, 0x01, KeyClick::Popup},          // 20
    {1020, "~`", 15, 0x04, KeyClick::EditKey},        // 21
    {1021, "1", 14, 0x04, KeyClick::EditKey},         // 22
    {1022, "2", 14, 0x08, KeyClick::EditKey},         // 23
    {1023, "3", 14, 0x10, KeyClick::EditKey},         // 24
    {1024, "4", 14, 0x20, KeyClick::EditKey},         // 25
    {1025, "5", 14, 0x40, KeyClick::EditKey},         // 26
    {1026, "6", 14, 0x80, KeyClick::EditKey},         // 27
    {1027, "7", 10, 0x20, KeyClick::EditKey},         // 28
    {1028, "8", 13, 0x10, KeyClick::EditKey},         // 29
    {1029, "9", 13, 0x40, KeyClick::EditKey},         // 30
    {1091, "0", 10, 0x40, KeyClick::EditKey},         // 31
    {1031, "-_", 13, 0x80, KeyClick::EditKey},        // 32
    {1032, "=+", 10, 0x80, KeyClick::EditKey},        // 33
    {1033, "Backspace", 12, 0x01, KeyClick::EditKey}, // 34
    {1013, "Insert", 14, 0x01, KeyClick::EditKey},    // 35
    {1085, "Home", 17, 0x80, KeyClick::EditKey},      // 36
    {1076, "PGUP", 17, 0x40, KeyClick::EditKey},      // 37
    {1082, "Numlock", 13, 0x20, KeyClick::EditKey},   // 38
    {1014, "/", 10, 0x08, KeyClick::EditKey},         // 39
    {1096, "*", 9, 0x08, KeyClick::EditKey},          // 40
    {1097, "-", 7, 0x04, KeyClick::EditKey},          // 41
    {1034, "TAB", 12, 0x20, KeyClick::EditKey},       // 42
    {1035, "Q", 11, 0x04, KeyClick::EditKey},         // 43
    {1036, "W", 11, 0x08, KeyClick::EditKey},         // 44
    {1037, "E", 11, 0x10, KeyClick::EditKey},         // 45
    {1038, "R", 11, 0x20, KeyClick::EditKey},         // 46
    {1039, "T", 11, 0x40, KeyClick::EditKey},         // 47
    {1061, "Y", 11, 0x80, KeyClick::EditKey},         // 48
    {1062, "U", 10, 0x10, KeyClick::EditKey},         // 49
    {1063, "I", 17, 0x08, KeyClick::EditKey},         // 50
    {1055, "O", 13, 0x08, KeyClick::EditKey},         // 51
    {1065, "P", 7, 0x40, KeyClick::EditKey},          // 52
    {1066, "[", 9, 0x40, KeyClick::EditKey},          // 53
    {1067, "]", 9, 0x80, KeyClick::EditKey},          // 54
    {1059, "\\", 19, 0x04, KeyClick::EditKey},        // 55
    {1060, "DEL", 13, 0x01, KeyClick::EditKey},       // 56
    {1086, "END", 15, 0x80, KeyClick::EditKey},       // 57
    {1075, "PGDN", 15, 0x40, KeyClick::EditKey},      // 58
    {1105, "Num7", 6, 0x20, KeyClick::EditKey},       // 59
    {1106, "Num8", 6, 0x10, KeyClick::EditKey},       // 60
    {1107, "Num9", 6, 0x08, KeyClick::EditKey},       // 61
    {1108, "+", 6, 0x04, KeyClick::EditKey},          // 62
    {1040, "CAPS", 9, 0x20, KeyClick::EditKey},       // 63
    {1041, "A", 12, 0x80, KeyClick::EditKey},         // 64
    {1042, "S", 12, 0x40, KeyClick::EditKey},         // 65
    {1043, "D", 19, 0x01, KeyClick::EditKey},         // 66
    {1044, "F", 12, 0x10, KeyClick::EditKey},         // 67
    {1045, "G", 18, 0x01, KeyClick::EditKey},         // 68
    {1052, "H", 12, 0x04, KeyClick::EditKey},         // 69
    {1053, "J", 16, 0x02, KeyClick::EditKey},         // 70
    {1054, "K", 16, 0x04, KeyClick::EditKey},         // 71
    {1064, "L", 16, 0x08, KeyClick::EditKey},         // 72
    {1056, ":;", 15, 0x20, KeyClick::EditKey},        // 73
    {1092, "\"'", 8, 0x40, KeyClick::EditKey},        // 74
    {1058, "Enter", 10, 0x01, KeyClick::EditKey},     // 75
    {1102, "Num4", 7, 0x20, KeyClick::EditKey},       // 76
    {1103, "Num5", 7, 0x10, KeyClick::EditKey},       // 77
    {1104, "Num6", 7, 0x08, KeyClick::EditKey},       // 78
    {1046, "Shift-L", 0, 0x01, KeyClick::EditKey},    // 79
    {1057, "\\", 13, 0x04, KeyClick::EditKey},        // 80
    {1047, "Z", 13, 0x02, KeyClick::EditKey},         // 81
    {1048, "X", 14, 0x02, KeyClick::EditKey},         // 82
    {1049, "C", 15, 0x02, KeyClick::EditKey},         // 83
    {1050, "V", 16, 0x10, KeyClick::EditKey},         // 84
    {1051, "B", 17, 0x20, KeyClick::EditKey},         // 85
    {1069, "N", 9, 0x10, KeyClick::EditKey},          // 86
    {1070, "M", 16, 0x20, KeyClick::EditKey},         // 87
    {1071, ",<", 16, 0x40, KeyClick::EditKey},        // 88
    {1072, ".>", 16, 0x80, KeyClick::EditKey},        // 89
    {1093, "?/", 17, 0x01, KeyClick::EditKey},        // 90
    {1074, "Shfit-R", 1, 0x01, KeyClick::EditKey},    // 91
    {1087, "UP", 7, 0x02, KeyClick::EditKey},         // 92
    {1099, "Num1", 8, 0x20, KeyClick::EditKey},       // 93
    {1100, "Num2", 8, 0x10, KeyClick::EditKey},       // 94
    {1101, "Num3", 8, 0x08, KeyClick::EditKey},       // 95
    {1109, "Enter", 8, 0x04, KeyClick::EditKey},      // 96
    {1077, "Ctrl-L", 4, 0x01, KeyClick::EditKey},     // 97
    {1030, "FN", 19, 0x02, KeyClick::EditKey},        // 98
    {1078, "Win-L", 17, 0x02, KeyClick::EditKey},     // 99
    {1079, "Alt-L", 2, 0x01, KeyClick::EditKey},      // 100
    {1080, "Spacebar", 10, 0x02, KeyClick::EditKey},  // 101
    {1094, "Alt-R", 3, 0x01, KeyClick::EditKey},      // 102
    {1158, "WIN-R", 18, 0x02, KeyClick::EditKey},     // 103
    {1083, "App", 7, 0x80, KeyClick::EditKey},        // 104
    {1084, "Ctrl-R", 5, 0x01, KeyClick::EditKey},     // 105
    {1089, "Left", 8, 0x02, KeyClick::EditKey},       // 106
    {1088, "DOWN", 6, 0x02, KeyClick::EditKey},       // 107
    {1090, "Right", 9, 0x02, KeyClick::EditKey},      // 108
    {1098, "Num0", 11, 0x02, KeyClick::EditKey},      // 109
    {1110, ".Del", 9, 0x04, KeyClick::EditKey},       // 110
}};

// This is a priority order, not index order, and the Fn key (98) is last. Example: a Fn-layer
// record for ESC has byte 19 mask 0x02 and byte 12 mask 0x02 set. Index 0 is tested before 98, so
// GetKeyIndex returns 0, not the Fn key.
constexpr std::array<BYTE, FULL_KEY_COUNT> GetKeyIndexOrder{
    0,  1,   2,  3,  4,  5,  6,  7,   8,   9,   10,  11,  12,  13, 14,  16, 21, 22, 23, 24, 25,  26,  27,
    28, 29,  30, 31, 32, 33, 42, 43,  44,  45,  46,  47,  48,  49, 50,  51, 52, 53, 54, 55, 63,  64,  65,
    66, 67,  68, 69, 70, 71, 72, 73,  74,  75,  79,  80,  81,  82, 83,  84, 85, 86, 87, 88, 89,  90,  91,
    97, 100, 92, 93, 76, 77, 78, 102, 103, 104, 106, 108, 110, 99, 101, 56, 57, 58, 59, 60, 105, 107, 109,
    96, 34,  35, 36, 37, 38, 39, 40,  41,  61,  62,  95,  94,  15, 17,  18, 19, 20, 98,
};

namespace {

// For every tile, the byte must lie inside the bitmap and the mask must be a single bit, tested by
// mask & (mask - 1). For example 0x08 & 0x07 is 0 and passes, while 0x0C & 0x0B is 0x08 and fails.
// No two tiles may share a bit, or GetKeyIndex could not tell them apart.
constexpr bool positionsAreDistinct() {
    SourceKeyBitmap seen{};
    for (const FullKeyPosition& key : FullKeyPositions) {
        if (key.byte >= SOURCE_KEY_BITMAP_SIZE || key.mask == 0 || (key.mask & (key.mask - 1)) != 0)
            return false;
        if ((seen[key.byte] & key.mask) != 0)
            return false;
        seen[key.byte] = static_cast<BYTE>(seen[key.byte] | key.mask);
    }
    return true;
}
static_assert(positionsAreDistinct(), "a record's source keys name one key");

// The order has 111 entries, each below 111 and none repeated, so every index appears exactly
// once. Besides that, the last entry must be the Fn key.
constexpr bool orderHoldsEveryKeyOnce() {
    std::array<bool, FULL_KEY_COUNT> seen{};
    for (const BYTE index : GetKeyIndexOrder) {
        if (index >= FULL_KEY_COUNT || seen[index])
            return false;
        seen[index] = true;
    }
    return GetKeyIndexOrder.back() == FN_KEY_INDEX;
}
static_assert(orderHoldsEveryKeyOnce());

// Ties the Fn tile to the Fn-layer bit. A bitmap holding only that bit then decodes to
// FN_KEY_INDEX, and SourceKeysOf(FN_KEY_INDEX, true) sets a single bit.
static_assert(FullKeyPositions[FN_KEY_INDEX].byte == FN_LAYER_BYTE &&
              FullKeyPositions[FN_KEY_INDEX].mask == FN_LAYER_MASK);

// Rejects negatives such as the -1 that GetKeyIndex returns, as well as indexes past the table.
bool isKeyIndex(int keyIndex) {
    return keyIndex >= 0 && static_cast<std::size_t>(keyIndex) < FULL_KEY_COUNT;
}

} // namespace

// Returns at the first tile whose bit is set and ignores any other bits. An all-zero bitmap falls
// through and gives -1.
int GetKeyIndex(const SourceKeyBitmap& sourceKeys) {
    for (const BYTE index : GetKeyIndexOrder) {
        const FullKeyPosition& key = FullKeyPositions[index];
        if ((sourceKeys[key.byte] & key.mask) != 0)
            return index;
    }
    return -1;
}

// An out-of-range index gives an all-zero bitmap, which GetKeyIndex decodes as -1.
SourceKeyBitmap SourceKeysOf(int keyIndex, bool fnLayer) {
    SourceKeyBitmap sourceKeys{};
    if (!isKeyIndex(keyIndex))
        return sourceKeys;
    if (fnLayer)
        sourceKeys[FN_LAYER_BYTE] = FN_LAYER_MASK;
    const FullKeyPosition& key = FullKeyPositions[static_cast<std::size_t>(keyIndex)];
    // The key bit is ORed in rather than assigned so that the Fn bit survives when the key lives
    // in the same byte. Example: SourceKeysOf(4, true) sets byte 19 to 0x02, then F4's mask 0x08
    // makes it 0x0A.
    sourceKeys[key.byte] = static_cast<BYTE>(sourceKeys[key.byte] | key.mask);
    return sourceKeys;
}

// The target is value-initialized, so the new entry remaps to nothing until the editor fills it
// in.
FullRemapEntry EntryForKey(int keyIndex, bool fnLayer) {
    return {SourceKeysOf(keyIndex, fnLayer), RemapTarget{}};
}

// Linear scan over all 111 tiles that returns the index of the first tile with this control id, or
// nullopt if no tile has it.
std::optional<int> FullKeyIndexOfControl(UINT controlId) {
    const auto found =
        std::find_if(FullKeyPositions.begin(), FullKeyPositions.end(),
                     [controlId](const FullKeyPosition& key) { return key.controlId == controlId; });
    if (found == FullKeyPositions.end())
        return std::nullopt;
    return static_cast<int>(found - FullKeyPositions.begin());
}

// Out-of-range indexes answer false instead of indexing the table.
bool IsPopupKey(int keyIndex) {
    return isKeyIndex(keyIndex) &&
           FullKeyPositions[static_cast<std::size_t>(keyIndex)].click == KeyClick::Popup;
}

// A negative key index matches no record and returns at once.
int FindRecordOfKey(const FullReprogramBlock& block, WORD recordCount, int keyIndex) {
    if (keyIndex < 0)
        return -1;
    // recordCount is clamped to FULL_REMAP_RECORD_COUNT, so a larger count never reaches past the
    // block's records.
    const auto records = RecordsInUse(block, std::min<std::size_t>(recordCount, FULL_REMAP_RECORD_COUNT));
    const auto found =
        std::find_if(records.begin(), records.end(), [keyIndex](const FullRemapRecord& record) {
            // Because Fn is decoded last, a Fn-layer record decodes to the key it remaps. A plain
            // record and a Fn-layer record for the same key therefore both match, and the first of
            // them in block order wins.
            return GetKeyIndex(record.SourceKeys) == keyIndex;
        });
    // The result is a position within the records RecordsInUse returns, not a key index.
    return found == records.end() ? -1 : static_cast<int>(found - records.begin());
}
