/*
 * Names keys and converts between virtual keys, make codes and HID usages through one table of
 * rows. The US rows are copied at compile time into KeyNames, into KeyNamesNordic with Swedish
 * short names put in, and into ScanUsageTable with the E0 prefix added where a key carries it.
 * RawKeyToHidUsage settles keys that share codes by their prefix flags before it searches. The
 * other lookups search KeyNames by one column and take the first matching row.
 */
#include "keytables/key_names.h"

#include "keytables/key_label_choice.h"
#include "platform/key_translation.h"
#include "platform/language.h"

#include <algorithm>

namespace {

// Row indexes are fixed by kNordicShortNames and kE0Rows, so a moved or inserted row must be
// matched there. Rows that share codes, such as the two Enter rows or the application and right
// menu rows, resolve to the earlier one in every first-match search.
constexpr KeyNameTable kUsNames{{
    {0x08, 0x0E, 0x2A, "Backspace", "BACKSPACE KEY"},
    {0x09, 0x0F, 0x2B, "Tab", "TAB KEY"},
    {0x0D, 0x1C, 0x28, "Enter", "ENTER KEY"},
    {0x13, 0x1D, 0x48, "Pause", "PAUSE KEY"},
    {0x14, 0x3A, 0x39, "Caps Lock", "CAPS LOCK KEY"},
    {0x1B, 0x01, 0x29, "ESC", "ESC KEY"},
    {0x20, 0x39, 0x2C, "SpaceBar", "SPACEBAR"},
    {0x21, 0x49, 0x4B, "PageUp", "PAGE UP KEY"},
    {0x22, 0x51, 0x4E, "PageDown", "PAGE DOWN KEY"},
    {0x23, 0x4F, 0x4D, "End", "END KEY"},
    {0x24, 0x47, 0x4A, "Home", "HOME KEY"},
    {0x25, 0x4B, 0x50, "←", "LEFT ARROW KEY"},
    {0x26, 0x48, 0x52, "↑", "UP ARROW KEY"},
    {0x27, 0x4D, 0x4F, "→", "RIGHT ARROW KEY"},
    {0x28, 0x50, 0x51, "↓", "DOWN ARROW KEY"},
    {0x2C, 0x37, 0x46, "PrintScreen", "PRINT SCREEN KEY"},
    {0x2D, 0x52, 0x49, "Insert", "INS KEY"},
    {0x2E, 0x53, 0x4C, "Delete", "DEL KEY"},
    {0x30, 0x0B, 0x27, "0", "0 KEY"},
    {0x31, 0x02, 0x1E, "1", "1 KEY"},
    {0x32, 0x03, 0x1F, "2", "2 KEY"},
    {0x33, 0x04, 0x20, "3", "3 KEY"},
    {0x34, 0x05, 0x21, "4", "4 KEY"},
    {0x35, 0x06, 0x22, "5", "5 KEY"},
    {0x36, 0x07, 0x23, "6", "6 KEY"},
    {0x37, 0x08, 0x24, "7", "7 KEY"},
    {0x38, 0x09, 0x25, "8", "8 KEY"},
    {0x39, 0x0A, 0x26, "9", "9 KEY"},
    {0x41, 0x1E, 0x04, "A", "A KEY"},
    {0x42, 0x30, 0x05, "B", "B KEY"},
    {0x43, 0x2E, 0x06, "C", "C KEY"},
    {0x44, 0x20, 0x07, "D", "D KEY"},
    {0x45, 0x12, 0x08, "E", "E KEY"},
    {0x46, 0x21, 0x09, "F", "F KEY"},
    {0x47, 0x22, 0x0A, "G", "G KEY"},
    {0x48, 0x23, 0x0B, "H", "H KEY"},
    {0x49, 0x17, 0x0C, "I", "I KEY"},
    {0x4A, 0x24, 0x0D, "J", "J KEY"},
    {0x4B, 0x25, 0x0E, "K", "K KEY"},
    {0x4C, 0x26, 0x0F, "L", "L KEY"},
    {0x4D, 0x32, 0x10, "M", "M KEY"},
    {0x4E, 0x31, 0x11, "N", "N KEY"},
    {0x4F, 0x18, 0x12, "O", "O KEY"},
    {0x50, 0x19, 0x13, "P", "P KEY"},
    {0x51, 0x10, 0x14, "Q", "Q KEY"},
    {0x52, 0x13, 0x15, "R", "R KEY"},
    {0x53, 0x1F, 0x16, "S", "S KEY"},
    {0x54, 0x14, 0x17, "T", "T KEY"},
    {0x55, 0x16, 0x18, "U", "U KEY"},
    {0x56, 0x2F, 0x19, "V", "V KEY"},
    {0x57, 0x11, 0x1A, "W", "W KEY"},
    {0x58, 0x2D, 0x1B, "X", "X KEY"},
    {0x59, 0x15, 0x1C, "Y", "Y KEY"},
    {0x5A, 0x2C, 0x1D, "Z", "Z KEY"},
    {0x5B, 0x5B, 0xE3, "LeftWin", "Left Windows KEY"},
    {0x5C, 0x5C, 0xE7, "RightWin", "Right Windows KEY"},
    {0x5D, 0x5D, 0x65, "APP", "Applications KEY"},
    {0x60, 0x52, 0x62, "Num0", "NUMPAD 0 KEY"},
    {0x61, 0x4F, 0x59, "Num1", "NUMPAD 1 KEY"},
    {0x62, 0x50, 0x5A, "Num2", "NUMPAD 2 KEY"},
    {0x63, 0x51, 0x5B, "Num3", "NUMPAD 3 KEY"},
    {0x64, 0x4B, 0x5C, "Num4", "NUMPAD 4 KEY"},
    {0x65, 0x4C, 0x5D, "Num5", "NUMPAD 5 KEY"},
    {0x66, 0x4D, 0x5E, "Num6", "NUMPAD 6 KEY"},
    {0x67, 0x47, 0x5F, "Num7", "NUMPAD 7 KEY"},
    {0x68, 0x48, 0x60, "Num8", "NUMPAD 8 KEY"},
    {0x69, 0x49, 0x61, "Num9", "NUMPAD 9 KEY"},
    {0x6A, 0x37, 0x55, "*", "Multiply KEY"},
    {0x6D, 0x4A, 0x56, "-", "Minus KEY"},
    {0x6B, 0x4E, 0x57, "+", "Add KEY"},
    {0x6F, 0x35, 0x54, "/", "Divide KEY"},
    {0x6E, 0x53, 0x63, ".", "Num ."},
    {0x0D, 0x1C, 0x58, "NUMEnter", "ENTER KEY"},
    {0x70, 0x3B, 0x3A, "F1", "F1 KEY"},
    {0x71, 0x3C, 0x3B, "F2", "F2 KEY"},
    {0x72, 0x3D, 0x3C, "F3", "F3 KEY"},
    {0x73, 0x3E, 0x3D, "F4", "F4 KEY"},
    {0x74, 0x3F, 0x3E, "F5", "F5 KEY"},
    {0x75, 0x40, 0x3F, "F6", "F6 KEY"},
    {0x76, 0x41, 0x40, "F7", "F7 KEY"},
    {0x77, 0x42, 0x41, "F8", "F8 KEY"},
    {0x78, 0x43, 0x42, "F9", "F9 KEY"},
    {0x79, 0x44, 0x43, "F10", "F10 KEY"},
    {0x7A, 0x57, 0x44, "F11", "F11 KEY"},
    {0x7B, 0x58, 0x45, "F12", "F12 KEY"},
    {0x90, 0x45, 0x53, "Num Lock", "NUM LOCK KEY"},
    {0x91, 0x46, 0x47, "Scroll", "SCROLL LOCK KEY"},
    {0x10, 0x2A, 0xE1, "LeftShift", "Left SHIFT KEY"},
    {0x10, 0x36, 0xE5, "RightShift", "Right SHIFT KEY"},
    {0x11, 0x1D, 0xE0, "LeftControl", "Left CONTROL KEY"},
    {0x19, 0x1D, 0xE4, "RightControl", "Right CONTROL KEY"},
    {0x5D, 0x5D, 0x65, "RightMenu", "Right MENU KEY"},
    {0x12, 0x38, 0xE2, "LeftAlt", "Left ALT KEY"},
    {0x15, 0x38, 0xE6, "RightAlt", "Right ALT KEY"},
    {0xBA, 0x27, 0x33, ";:", ";: KEY"},
    {0xBB, 0x0D, 0x2E, "=+", "=+ KEY"},
    {0xBC, 0x33, 0x36, ",<", ",< KEY"},
    {0xBD, 0x0C, 0x2D, "-_", "-_ KEY"},
    {0xBE, 0x34, 0x37, ".>", ".> KEY"},
    {0xBF, 0x35, 0x38, "?/", "?/ KEY"},
    {0xC0, 0x29, 0x35, "`~", "`~ KEY"},
    {0xDB, 0x1A, 0x2F, "[{", "[{ KEY"},
    {0xDC, 0x2B, 0x31, "\\|", "\\| KEY"},
    {0xDD, 0x1B, 0x30, "]}", "]} KEY"},
    {0xDE, 0x28, 0x34, "'\"", "'\" KEY"},
    {0xE2, 0x56, 0x64, "\\", "\\ KEY"},
}};

struct NameOverride {
    std::size_t index;
    std::string_view shortName;
};

// Only the short names of the punctuation rows, 94 to 105, change; row 94 shows "Ö" instead of
// ";:". The long names stay US.
constexpr NameOverride kNordicShortNames[] = {
    {94, "Ö"}, {99, "-"}, {100, "§"}, {101, "Å"}, {102, "'"}, {103, "¨"}, {104, "Ä"}, {105, "<"},
};

// The rows whose key is sent with the E0 prefix: the navigation block, keypad Enter, right
// Ctrl and the right menu key.
constexpr std::size_t kE0Rows[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 72, 90, 91};

// Patches a copy of the US rows, so both tables keep one row order and an index found in KeyNames
// is valid in KeyNamesNordic.
constexpr KeyNameTable nordicNames() {
    KeyNameTable table = kUsNames;
    for (const NameOverride& name : kNordicShortNames)
        table[name.index].shortName = name.shortName;
    return table;
}

// Row 10, Home with make code 0x47, gets 0xE047 here, while row 64, keypad 7 with the same make
// code, keeps 0x47. The position search in RawKeyToHidUsage relies on this to tell them apart.
constexpr std::array<ScanUsagePair, KEY_NAME_COUNT> scanUsagePairs() {
    std::array<ScanUsagePair, KEY_NAME_COUNT> pairs{};
    for (std::size_t i = 0; i < KEY_NAME_COUNT; ++i)
        pairs[i] = {kUsNames[i].scan, kUsNames[i].usage};
    for (std::size_t row : kE0Rows)
        pairs[row].scanCode |= 0xE000;
    return pairs;
}

// Usages of keys that share codes. Each equals one row's usage, for example Enter's (row 2) and
// keypad Enter's (row 72).
constexpr std::uint32_t kUsageEnter = 0x28;
constexpr std::uint32_t kUsageKeypadEnter = 0x58;
constexpr std::uint32_t kUsageLeftControl = 0xE0;
constexpr std::uint32_t kUsageRightControl = 0xE4;
constexpr std::uint32_t kUsagePause = 0x48;
constexpr std::uint32_t kUsageLeftAlt = 0xE2;
constexpr std::uint32_t kUsageRightAlt = 0xE6;
constexpr std::uint32_t kUsageLeftShift = 0xE1;
constexpr std::uint32_t kUsageRightShift = 0xE5;
constexpr std::uint32_t kUsageSlash = 0x38;
constexpr std::uint32_t kUsageKeypadSlash = 0x54;

// usage is compared whole with the one-byte column, so any value above 0xFF finds nothing and -1
// is returned.
int rowWithUsage(std::uint32_t usage) {
    for (std::size_t i = 0; i < KEY_NAME_COUNT; ++i) {
        if (KeyNames[i].usage == usage)
            return static_cast<int>(i);
    }
    return -1;
}

QString unknownKeyName() {
    return QStringLiteral("(Unknown)");
}

} // namespace

// constinit makes these tables constant-initialised, so code run during static start-up in other
// files already sees them filled.
constinit const KeyNameTable KeyNames = kUsNames;
constinit const KeyNameTable KeyNamesNordic = nordicNames();
constinit const std::array<ScanUsagePair, KEY_NAME_COUNT> ScanUsageTable = scanUsagePairs();

int RawKeyToHidUsage(std::uint16_t vk, std::uint16_t makeCode, std::uint16_t rawFlags) {
    const auto mapped = static_cast<std::uint8_t>(scanCodeForVirtualKey(vk) & 0xFF);
    const auto m = static_cast<std::uint8_t>(makeCode & 0xFF);
    // The key-up bit plays no part.
    const bool plain = rawFlags == 0 || rawFlags == 1;
    const bool e0 = rawFlags == 2 || rawFlags == 3;
    const bool e1 = rawFlags == 4 || rawFlags == 5;

    // Twins that share their codes, told apart by the prefix flags.
    if (mapped == 0x1C && (plain || e0))
        return plain ? kUsageEnter : kUsageKeypadEnter;
    if (m == 0x1D && (plain || e0 || e1))
        return plain ? kUsageLeftControl : e0 ? kUsageRightControl : kUsagePause;
    if (mapped == 0x38 && (plain || e0))
        return plain ? kUsageLeftAlt : kUsageRightAlt;
    if (m == 0x2A)
        return kUsageLeftShift;
    if (m == 0x36)
        return kUsageRightShift;

    const auto vkLow = static_cast<std::uint8_t>(vk & 0xFF);
    if (plain || e0) {
        for (std::size_t i = 0; i < KEY_NAME_COUNT; ++i) {
            if (KeyNames[i].vk != vkLow)
                continue;
            // Without the E0 flag a key matches by its bare make code, so the keypad's
            // navigation keys read as the navigation block's.
            const std::uint32_t scanCode = ScanUsageTable[i].scanCode;
            // Plain compares the full 16-bit makeCode with the one-byte column, so any make code
            // above 0xFF fails. E0 accepts a row whether or not it carries the prefix in
            // ScanUsageTable.
            const bool matches =
                plain ? KeyNames[i].scan == makeCode : scanCode == (m | 0xE000u) || scanCode == m;
            if (matches)
                return static_cast<int>(KeyNames[i].usage);
        }
    }

    // By position.
    if (m == 0x35 && (plain || e0))
        return plain ? kUsageSlash : kUsageKeypadSlash;
    // Rows of kE0Rows never match here, because their scanCode holds 0xE000. Make code 0x47 with
    // an unknown virtual key therefore yields row 64's usage 0x5F, keypad 7, not Home.
    for (const ScanUsagePair& pair : ScanUsageTable) {
        if (pair.scanCode == m)
            return static_cast<int>(pair.usage);
    }
    return 0;
}

// Code 0x1C0D is vk 0x0D with make code 0x1C and yields row 2, Enter; row 72, keypad Enter, has
// the same pair and is never returned. A high byte of 0 matches any make code.
int FindKeyIndex(std::uint16_t code) {
    const auto vk = static_cast<std::uint8_t>(code & 0xFF);
    const auto scan = static_cast<std::uint8_t>(code >> 8);
    for (std::size_t i = 0; i < KEY_NAME_COUNT; ++i) {
        if (KeyNames[i].vk == vk && (scan == 0 || KeyNames[i].scan == scan))
            return static_cast<int>(i);
    }
    return -1;
}

int VkToHidUsage(std::uint16_t code) {
    const int index = FindKeyIndex(code);
    return index < 0 ? 0 : KeyNames[static_cast<std::size_t>(index)].usage;
}

// Usage 0x28 gives row 2 and so 0x1C0D, which FindKeyIndex reads back as row 2. A usage above
// 0xFF, which no row has, comes back as its low 16 bits.
std::uint16_t HidUsageToVk(std::uint32_t usage) {
    const int index = rowWithUsage(usage);
    if (index < 0)
        return static_cast<std::uint16_t>(usage & 0xFFFF);
    const KeyNameEntry& entry = KeyNames[static_cast<std::size_t>(index)];
    return static_cast<std::uint16_t>(entry.vk | entry.scan << 8);
}

QString GetKeyNameByUsage(std::uint32_t usage) {
    // The language is read on each call. The row comes from KeyNames and indexes either table,
    // since both share their row order.
    const KeyNameTable& table = IsSwedishLanguage(GetUiLangId()) ? KeyNamesNordic : KeyNames;
    const int index = rowWithUsage(usage & 0xFF);
    return index < 0 ? QString() : table[static_cast<std::size_t>(index)].ShortName();
}

// A vk below 0 or above 255 finds nothing; 0x10 yields row 87, left Shift, ahead of right Shift.
int KeyIndexFromVk(int vk) {
    const auto found = std::find_if(KeyNames.begin(), KeyNames.end(),
                                    [vk](const KeyNameEntry& entry) { return entry.vk == vk; });
    return found == KeyNames.end() ? -1 : static_cast<int>(found - KeyNames.begin());
}

QString GetKeyLongName(int index) {
    // The unsigned cast turns every negative index into a large value, so one comparison rejects
    // both ends.
    if (static_cast<unsigned>(index) >= KEY_NAME_COUNT)
        return unknownKeyName();
    return KeyNames[static_cast<std::size_t>(index)].LongName();
}

QString GetKeyLongNameByVk(int vk) {
    return GetKeyLongName(KeyIndexFromVk(vk));
}
