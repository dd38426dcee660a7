/*
 * Turns evdev key codes into what a PC keyboard reports on Windows, and maps virtual keys and Qt
 * keys back, all through the one table kEntries. translateLinuxKey looks a key code up in an index
 * built from that table at compile time. scanCodeForVirtualKey builds the reverse map on its first
 * call and keeps it for later calls. linuxKeyFromQtKey yields key codes that translateLinuxKey
 * accepts, and makeKeyRecord packs a translation into one press or release record.
 */
#include "platform/key_translation.h"

#include "platform/virtual_keys.h"

#include <array>

#include <Qt>

namespace {

// One row per physical key. Its linuxKey must be at most kMaxLinuxKey, because buildIndex stores
// the row at that position. Each key code should appear in one row only, since a later row would
// replace an earlier one in the index.
struct Entry {
    std::uint16_t linuxKey;
    // The set-1 make code without its prefix byte. The prefix is kept apart in the next field.
    std::uint16_t makeCode;
    // 0, E0 or E1. It is copied unchanged into KeyTranslation::prefixFlags and from there into the
    // record's Flags.
    std::uint16_t prefix;
    // Eight bits, so the computed F13 + n values must stay below 256. The value is also the slot
    // in scanCodeForVirtualKey's 256-entry array.
    std::uint8_t virtualKey;
    // translateLinuxKey uses this when NumLock is off. scanCodeForVirtualKey treats it as a second
    // choice only.
    std::uint8_t virtualKeyNumLockOff; // keypad keys only, else 0
};

// The raw-input flag values kept in the prefix column. scanCodeForVirtualKey turns E0 into 0xE000
// and E1 into 0xE100.
constexpr std::uint16_t E0 = RI_KEY_E0;
constexpr std::uint16_t E1 = RI_KEY_E1;

// Linux key codes from <linux/input-event-codes.h>.
constexpr Entry kEntries[] = {
    {1, 0x01, 0, VK_ESCAPE, 0},
    {2, 0x02, 0, '1', 0},
    {3, 0x03, 0, '2', 0},
    {4, 0x04, 0, '3', 0},
    {5, 0x05, 0, '4', 0},
    {6, 0x06, 0, '5', 0},
    {7, 0x07, 0, '6', 0},
    {8, 0x08, 0, '7', 0},
    {9, 0x09, 0, '8', 0},
    {10, 0x0A, 0, '9', 0},
    {11, 0x0B, 0, '0', 0},
    {12, 0x0C, 0, VK_OEM_MINUS, 0},
    {13, 0x0D, 0, VK_OEM_PLUS, 0},
    {14, 0x0E, 0, VK_BACK, 0},
    {15, 0x0F, 0, VK_TAB, 0},
    {16, 0x10, 0, 'Q', 0},
    {17, 0x11, 0, 'W', 0},
    {18, 0x12, 0, 'E', 0},
    {19, 0x13, 0, 'R', 0},
    {20, 0x14, 0, 'T', 0},
    {21, 0x15, 0, 'Y', 0},
    {22, 0x16, 0, 'U', 0},
    {23, 0x17, 0, 'I', 0},
    {24, 0x18, 0, 'O', 0},
    {25, 0x19, 0, 'P', 0},
    {26, 0x1A, 0, VK_OEM_4, 0},
    {27, 0x1B, 0, VK_OEM_6, 0},
    {28, 0x1C, 0, VK_RETURN, 0},
    {29, 0x1D, 0, VK_CONTROL, 0},
    {30, 0x1E, 0, 'A', 0},
    {31, 0x1F, 0, 'S', 0},
    {32, 0x20, 0, 'D', 0},
    {33, 0x21, 0, 'F', 0},
    {34, 0x22, 0, 'G', 0},
    {35, 0x23, 0, 'H', 0},
    {36, 0x24, 0, 'J', 0},
    {37, 0x25, 0, 'K', 0},
    {38, 0x26, 0, 'L', 0},
    {39, 0x27, 0, VK_OEM_1, 0},
    {40, 0x28, 0, VK_OEM_7, 0},
    {41, 0x29, 0, VK_OEM_3, 0},
    {42, 0x2A, 0, VK_SHIFT, 0},
    {43, 0x2B, 0, VK_OEM_5, 0},
    {44, 0x2C, 0, 'Z', 0},
    {45, 0x2D, 0, 'X', 0},
    {46, 0x2E, 0, 'C', 0},
    {47, 0x2F, 0, 'V', 0},
    {48, 0x30, 0, 'B', 0},
    {49, 0x31, 0, 'N', 0},
    {50, 0x32, 0, 'M', 0},
    {51, 0x33, 0, VK_OEM_COMMA, 0},
    {52, 0x34, 0, VK_OEM_PERIOD, 0},
    {53, 0x35, 0, VK_OEM_2, 0},
    {54, 0x36, 0, VK_SHIFT, 0},
    {55, 0x37, 0, VK_MULTIPLY, 0},
    {56, 0x38, 0, VK_MENU, 0},
    {57, 0x39, 0, VK_SPACE, 0},
    {58, 0x3A, 0, VK_CAPITAL, 0},
    {59, 0x3B, 0, VK_F1, 0},
    {60, 0x3C, 0, VK_F2, 0},
    {61, 0x3D, 0, VK_F3, 0},
    {62, 0x3E, 0, VK_F4, 0},
    {63, 0x3F, 0, VK_F5, 0},
    {64, 0x40, 0, VK_F6, 0},
    {65, 0x41, 0, VK_F7, 0},
    {66, 0x42, 0, VK_F8, 0},
    {67, 0x43, 0, VK_F9, 0},
    {68, 0x44, 0, VK_F10, 0},
    {69, 0x45, 0, VK_NUMLOCK, 0},
    {70, 0x46, 0, VK_SCROLL, 0},
    {71, 0x47, 0, VK_NUMPAD7, VK_HOME},
    {72, 0x48, 0, VK_NUMPAD8, VK_UP},
    {73, 0x49, 0, VK_NUMPAD9, VK_PRIOR},
    {74, 0x4A, 0, VK_SUBTRACT, 0},
    {75, 0x4B, 0, VK_NUMPAD4, VK_LEFT},
    {76, 0x4C, 0, VK_NUMPAD5, VK_CLEAR},
    {77, 0x4D, 0, VK_NUMPAD6, VK_RIGHT},
    {78, 0x4E, 0, VK_ADD, 0},
    {79, 0x4F, 0, VK_NUMPAD1, VK_END},
    {80, 0x50, 0, VK_NUMPAD2, VK_DOWN},
    {81, 0x51, 0, VK_NUMPAD3, VK_NEXT},
    {82, 0x52, 0, VK_NUMPAD0, VK_INSERT},
    {83, 0x53, 0, VK_DECIMAL, VK_DELETE},
    {86, 0x56, 0, VK_OEM_102, 0},
    {87, 0x57, 0, VK_F11, 0},
    {88, 0x58, 0, VK_F12, 0},
    {89, 0x73, 0, VK_ABNT_C1, 0},    // Ro
    {92, 0x79, 0, VK_CONVERT, 0},    // Henkan
    {94, 0x7B, 0, VK_NONCONVERT, 0}, // Muhenkan
    {96, 0x1C, E0, VK_RETURN, 0},    // keypad Enter
    {97, 0x1D, E0, VK_CONTROL, 0},   // right Ctrl
    {98, 0x35, E0, VK_DIVIDE, 0},    // keypad /
    {99, 0x37, E0, VK_SNAPSHOT, 0},  // Print Screen
    {100, 0x38, E0, VK_MENU, 0},     // right Alt
    {102, 0x47, E0, VK_HOME, 0},
    {103, 0x48, E0, VK_UP, 0},
    {104, 0x49, E0, VK_PRIOR, 0},
    {105, 0x4B, E0, VK_LEFT, 0},
    {106, 0x4D, E0, VK_RIGHT, 0},
    {107, 0x4F, E0, VK_END, 0},
    {108, 0x50, E0, VK_DOWN, 0},
    {109, 0x51, E0, VK_NEXT, 0},
    {110, 0x52, E0, VK_INSERT, 0},
    {111, 0x53, E0, VK_DELETE, 0},
    {113, 0x20, E0, VK_VOLUME_MUTE, 0},
    {114, 0x2E, E0, VK_VOLUME_DOWN, 0},
    {115, 0x30, E0, VK_VOLUME_UP, 0},
    {119, 0x1D, E1, VK_PAUSE, 0},
    {122, 0x72, 0, VK_HANGUL, 0},
    {123, 0x71, 0, VK_HANJA, 0},
    {125, 0x5B, E0, VK_LWIN, 0},
    {126, 0x5C, E0, VK_RWIN, 0},
    {127, 0x5D, E0, VK_APPS, 0},
    {128, 0x68, E0, VK_BROWSER_STOP, 0},
    {140, 0x21, E0, VK_LAUNCH_APP2, 0}, // Calculator
    {142, 0x5F, E0, VK_SLEEP, 0},
    {155, 0x6C, E0, VK_LAUNCH_MAIL, 0},
    {156, 0x66, E0, VK_BROWSER_FAVORITES, 0},
    {157, 0x6B, E0, VK_LAUNCH_APP1, 0}, // My Computer
    {158, 0x6A, E0, VK_BROWSER_BACK, 0},
    {159, 0x69, E0, VK_BROWSER_FORWARD, 0},
    {163, 0x19, E0, VK_MEDIA_NEXT_TRACK, 0},
    {164, 0x22, E0, VK_MEDIA_PLAY_PAUSE, 0},
    {165, 0x10, E0, VK_MEDIA_PREV_TRACK, 0},
    {166, 0x24, E0, VK_MEDIA_STOP, 0},
    {172, 0x32, E0, VK_BROWSER_HOME, 0},
    {173, 0x67, E0, VK_BROWSER_REFRESH, 0},
    {183, 0x64, 0, VK_F13, 0},
    {184, 0x65, 0, VK_F13 + 1, 0},
    {185, 0x66, 0, VK_F13 + 2, 0},
    {186, 0x67, 0, VK_F13 + 3, 0},
    {187, 0x68, 0, VK_F13 + 4, 0},
    {188, 0x69, 0, VK_F13 + 5, 0},
    {189, 0x6A, 0, VK_F13 + 6, 0},
    {190, 0x6B, 0, VK_F13 + 7, 0},
    {191, 0x6C, 0, VK_F13 + 8, 0},
    {192, 0x6D, 0, VK_F13 + 9, 0},
    {193, 0x6E, 0, VK_F13 + 10, 0},
    {194, 0x76, 0, VK_F24, 0},
    {217, 0x65, E0, VK_BROWSER_SEARCH, 0},
    {226, 0x6D, E0, VK_LAUNCH_MEDIA_SELECT, 0},
};

// The index covers key codes 0 to 255. The largest key code in kEntries is 226.
constexpr int kMaxLinuxKey = 255;

// Fills the slot of each row's key code with a pointer to that row. Every other slot stays null,
// which translateLinuxKey reads as an unknown key.
constexpr std::array<const Entry*, kMaxLinuxKey + 1> buildIndex() {
    std::array<const Entry*, kMaxLinuxKey + 1> index{};
    for (const Entry& entry : kEntries)
        index[entry.linuxKey] = &entry;
    return index;
}

// Built at compile time, so a lookup costs a range check and one array read.
constexpr auto kIndex = buildIndex();

} // namespace

// Key codes outside 0 to 255, and codes without a row such as 84, give nullopt. For example, key
// 71 gives make code 0x47 with no prefix. Its virtual key is VK_NUMPAD7 with NumLock on and
// VK_HOME with it off. Keys whose NumLock-off column is 0 ignore numLockOn.
std::optional<KeyTranslation> translateLinuxKey(int linuxKeyCode, bool numLockOn) {
    if (linuxKeyCode < 0 || linuxKeyCode > kMaxLinuxKey)
        return std::nullopt;
    // The cast is safe here only because the range check above has already passed.
    const Entry* entry = kIndex[static_cast<std::size_t>(linuxKeyCode)];
    if (entry == nullptr)
        return std::nullopt;
    KeyTranslation key;
    key.makeCode = entry->makeCode;
    key.prefixFlags = entry->prefix;
    // The NumLock-off meaning replaces the digit only when NumLock is off and the row has one.
    // VK_DECIMAL becomes VK_DELETE this way.
    key.virtualKey =
        !numLockOn && entry->virtualKeyNumLockOff != 0 ? entry->virtualKeyNumLockOff : entry->virtualKey;
    return key;
}

// The table is a function-local static, so it is built once on the first call. Each value holds
// the prefix in the high byte and the make code in the low byte. For example, keypad / (E0, 0x35)
// gives 0xE035 and Pause (E1, 0x1D) gives 0xE11D. A zero slot means no key sends that virtual key.
// No row has make code 0, so 0 also works as the "not yet set" mark.
std::uint16_t scanCodeForVirtualKey(unsigned virtualKey) {
    static const std::array<std::uint16_t, 256> kScanCodes = [] {
        std::array<std::uint16_t, 256> codes{};
        const auto code = [](const Entry& entry) {
            const std::uint16_t prefix = entry.prefix == E0 ? 0xE000 : entry.prefix == E1 ? 0xE100 : 0;
            return static_cast<std::uint16_t>(prefix | entry.makeCode);
        };
        // The first key in key-code order wins: the main block before the keypad and the
        // navigation block, the keypad's navigation meanings only where nothing else sends them.
        for (const Entry& entry : kEntries) {
            // For example, VK_RETURN takes 0x1C from key 28 rather than 0xE01C from keypad Enter
            // (96). VK_HOME takes 0xE047 from key 102.
            if (codes[entry.virtualKey] == 0)
                codes[entry.virtualKey] = code(entry);
        }
        // Only virtual keys still unset take a keypad key's NumLock-off meaning. VK_CLEAR
        // therefore becomes 0x4C from keypad 5, but VK_HOME keeps 0xE047.
        for (const Entry& entry : kEntries) {
            if (entry.virtualKeyNumLockOff != 0 && codes[entry.virtualKeyNumLockOff] == 0)
                codes[entry.virtualKeyNumLockOff] = code(entry);
        }
        // The table holds only the generic VK_SHIFT, VK_CONTROL and VK_MENU, which the first pass
        // gives to the left key (0x2A, 0x1D, 0x38). The left and right codes are therefore set by
        // hand, and each side names its own key.
        codes[VK_LSHIFT] = 0x2A;
        codes[VK_RSHIFT] = 0x36;
        codes[VK_LCONTROL] = 0x1D;
        codes[VK_RCONTROL] = 0xE01D;
        codes[VK_LMENU] = 0x38;
        codes[VK_RMENU] = 0xE038;
        return codes;
    }();
    // A virtual key of 256 or above reads the same as one no key sends: 0.
    return virtualKey < kScanCodes.size() ? kScanCodes[virtualKey] : 0;
}

// The keypad switch runs first. It maps both a keypad digit and its navigation meaning to the same
// keypad key code. For example, Key_7 and Key_Home both give 71, and translateLinuxKey later
// chooses between them by NumLock. Keypad keys not listed fall through to the main-block mapping
// below.
int linuxKeyFromQtKey(int qtKey, bool keypad) {
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_0:
        case Qt::Key_Insert:
            return 82;
        case Qt::Key_1:
        case Qt::Key_End:
            return 79;
        case Qt::Key_2:
        case Qt::Key_Down:
            return 80;
        case Qt::Key_3:
        case Qt::Key_PageDown:
            return 81;
        case Qt::Key_4:
        case Qt::Key_Left:
            return 75;
        case Qt::Key_5:
        case Qt::Key_Clear:
            return 76;
        case Qt::Key_6:
        case Qt::Key_Right:
            return 77;
        case Qt::Key_7:
        case Qt::Key_Home:
            return 71;
        case Qt::Key_8:
        case Qt::Key_Up:
            return 72;
        case Qt::Key_9:
        case Qt::Key_PageUp:
            return 73;
        case Qt::Key_Period:
        // A keypad comma, which some layouts send for the decimal key, maps to the same key as the
        // period.
        case Qt::Key_Comma:
        case Qt::Key_Delete:
            return 83;
        case Qt::Key_Asterisk:
            return 55;
        case Qt::Key_Minus:
            return 74;
        case Qt::Key_Plus:
            return 78;
        case Qt::Key_Slash:
            return 98;
        case Qt::Key_Enter:
        case Qt::Key_Return:
            return 96;
        default:
            break;
        }
    }
    // Relies on Qt's F-key values being consecutive, so F5 gives 59 + 4 = 63. F11 and F12 are not
    // next to F10 among the key codes, so the switch below handles them.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F10)
        return 59 + (qtKey - Qt::Key_F1);
    // F13 to F24 map to 183 to 194, the same range the table gives VK_F13 through VK_F24.
    if (qtKey >= Qt::Key_F13 && qtKey <= Qt::Key_F24)
        return 183 + (qtKey - Qt::Key_F13);
    // Digits 1 to 9 map to key codes 2 to 10. Zero comes after nine on the keyboard but before one
    // in Qt's ASCII order, so the switch gives it 11.
    if (qtKey >= Qt::Key_1 && qtKey <= Qt::Key_9)
        return 2 + (qtKey - Qt::Key_1);
    // Qt's letter values follow ASCII A to Z, so qtKey - Key_A indexes kLetters. For example, Q is
    // index 16, which gives key code 16.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        // The letters' key codes in alphabetical order.
        static constexpr std::uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        return kLetters[qtKey - Qt::Key_A];
    }
    // A result of 0 is also rejected by translateLinuxKey, because index slot 0 is null. Key_Enter
    // outside the keypad still maps to keypad Enter (96). AltGr maps to right Alt (100).
    switch (qtKey) {
    case Qt::Key_0:
        return 11;
    case Qt::Key_Escape:
        return 1;
    case Qt::Key_Minus:
        return 12;
    case Qt::Key_Equal:
        return 13;
    case Qt::Key_Backspace:
        return 14;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 15;
    case Qt::Key_BracketLeft:
        return 26;
    case Qt::Key_BracketRight:
        return 27;
    case Qt::Key_Return:
        return 28;
    case Qt::Key_Enter:
        return 96;
    case Qt::Key_Control:
        return 29;
    case Qt::Key_Semicolon:
        return 39;
    case Qt::Key_Apostrophe:
        return 40;
    case Qt::Key_QuoteLeft:
        return 41;
    case Qt::Key_Shift:
        return 42;
    case Qt::Key_Backslash:
        return 43;
    case Qt::Key_Comma:
        return 51;
    case Qt::Key_Period:
        return 52;
    case Qt::Key_Slash:
        return 53;
    case Qt::Key_Alt:
        return 56;
    case Qt::Key_AltGr:
        return 100;
    case Qt::Key_Space:
        return 57;
    case Qt::Key_CapsLock:
        return 58;
    case Qt::Key_F11:
        return 87;
    case Qt::Key_F12:
        return 88;
    case Qt::Key_NumLock:
        return 69;
    case Qt::Key_ScrollLock:
        return 70;
    case Qt::Key_Print:
    case Qt::Key_SysReq:
        return 99;
    case Qt::Key_Pause:
        return 119;
    case Qt::Key_Home:
        return 102;
    case Qt::Key_Up:
        return 103;
    case Qt::Key_PageUp:
        return 104;
    case Qt::Key_Left:
        return 105;
    case Qt::Key_Right:
        return 106;
    case Qt::Key_End:
        return 107;
    case Qt::Key_Down:
        return 108;
    case Qt::Key_PageDown:
        return 109;
    case Qt::Key_Insert:
        return 110;
    case Qt::Key_Delete:
        return 111;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return 125;
    case Qt::Key_Super_R:
        return 126;
    case Qt::Key_Menu:
        return 127;
    case Qt::Key_VolumeMute:
        return 113;
    case Qt::Key_VolumeDown:
        return 114;
    case Qt::Key_VolumeUp:
        return 115;
    case Qt::Key_MediaNext:
        return 163;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        return 164;
    case Qt::Key_MediaPrevious:
        return 165;
    case Qt::Key_MediaStop:
        return 166;
    case Qt::Key_Hangul:
        return 122;
    case Qt::Key_Hangul_Hanja:
        return 123;
    default:
        return 0;
    }
}

// Flags combine the key's prefix with the make or break flag. For example, Alt+F4 pressed with
// altHeld and no Ctrl gives WM_SYSKEYDOWN. Ctrl+Alt, as AltGr sends, gives WM_KEYDOWN. Alt itself
// and F10 always give the system messages, even with Ctrl held.
RAWKEYBOARD makeKeyRecord(const KeyTranslation& key, bool down, bool altHeld, bool controlHeld) {
    RAWKEYBOARD record;
    record.MakeCode = key.makeCode;
    record.Flags = static_cast<std::uint16_t>(key.prefixFlags | (down ? RI_KEY_MAKE : RI_KEY_BREAK));
    record.VKey = key.virtualKey;
    const bool system = (altHeld && !controlHeld) || key.virtualKey == VK_MENU || key.virtualKey == VK_F10;
    if (down)
        record.Message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        record.Message = system ? WM_SYSKEYUP : WM_KEYUP;
    return record;
}
