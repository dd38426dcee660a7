#include "keytables/key_label_tables.h"

// Every caption table: one row per key position, with the key's control id, the key and
// its captions. The per-set tables are columns of these rows.

namespace {

struct FullKeyRow {
    UINT controlId;
    const char* usCaption;
    const char* nordicCaption;
};

template <std::size_t N>
constexpr KeyLabelTable<N> UsColumn(const FullKeyRow (&rows)[N]) {
    KeyLabelTable<N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = {rows[i].controlId, rows[i].usCaption};
    return table;
}

template <std::size_t N>
constexpr KeyLabelTable<N> NordicColumn(const FullKeyRow (&rows)[N]) {
    KeyLabelTable<N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = {rows[i].controlId, rows[i].nordicCaption};
    return table;
}

template <std::size_t N, std::size_t M>
constexpr KeyLabelTable<N> FirstRows(const KeyLabelTable<M>& source) {
    static_assert(N <= M);
    KeyLabelTable<N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = source[i];
    return table;
}

// The 105 keys of a US keyboard with the ISO key, then three mouse buttons.
constexpr FullKeyRow kRows108[] = {
    {1000, "ESC", "ESC"},       // 0 Esc
    {1001, "F1", "F1"},         // 1 F1
    {1002, "F2", "F2"},         // 2 F2
    {1003, "F3", "F3"},         // 3 F3
    {1004, "F4", "F4"},         // 4 F4
    {1005, "F5", "F5"},         // 5 F5
    {1006, "F6", "F6"},         // 6 F6
    {1007, "F7", "F7"},         // 7 F7
    {1008, "F8", "F8"},         // 8 F8
    {1009, "F9", "F9"},         // 9 F9
    {1010, "F10", "F10"},       // 10 F10
    {1011, "F11", "F11"},       // 11 F11
    {1012, "F12", "F12"},       // 12 F12
    {1068, "PS", "PS"},         // 13 Print Screen
    {1073, "ScrLck", "ScrLk"},  // 14 Scroll Lock
    {1081, "Pause", "Pause"},   // 15 Pause
    {1020, "`", "§"},           // 16 grave accent key, left of 1
    {1021, "1", "1"},           // 17 digit 1
    {1022, "2", "2"},           // 18 digit 2
    {1023, "3", "3"},           // 19 digit 3
    {1024, "4", "4"},           // 20 digit 4
    {1025, "5", "5"},           // 21 digit 5
    {1026, "6", "6"},           // 22 digit 6
    {1027, "7", "7"},           // 23 digit 7
    {1028, "8", "8"},           // 24 digit 8
    {1029, "9", "9"},           // 25 digit 9
    {1091, "0", "0"},           // 26 digit 0
    {1031, "-", "-"},           // 27 minus key
    {1032, "=", "="},           // 28 equals key
    {1033, "Back", "Back"},     // 29 Backspace
    {1013, "INS", "INS"},       // 30 Insert
    {1085, "HOME", "Home"},     // 31 Home
    {1076, "PGUP", "PgUp"},     // 32 Page Up
    {1082, "NUM", "Num"},       // 33 Num Lock
    {1014, "/", "/"},           // 34 keypad divide
    {1096, "*", "*"},           // 35 keypad multiply
    {1097, "-", "-"},           // 36 keypad minus
    {1034, "Tab", "Tab"},       // 37 Tab
    {1035, "Q", "Q"},           // 38 letter Q
    {1036, "W", "W"},           // 39 letter W
    {1037, "E", "E"},           // 40 letter E
    {1038, "R", "R"},           // 41 letter R
    {1039, "T", "T"},           // 42 letter T
    {1061, "Y", "Y"},           // 43 letter Y
    {1062, "U", "U"},           // 44 letter U
    {1063, "I", "I"},           // 45 letter I
    {1055, "O", "O"},           // 46 letter O
    {1065, "P", "P"},           // 47 letter P
    {1066, "[", "Å"},           // 48 left bracket key
    {1067, "]", "¨"},           // 49 right bracket key
    {1059, "\\", "'"},          // 50 backslash key above Enter
    {1060, "Del", "Del"},       // 51 Delete (navigation block)
    {1086, "End", "End"},       // 52 End
    {1075, "PGDN", "PgDn"},     // 53 Page Down
    {1105, "7", "7"},           // 54 keypad 7
    {1106, "8", "8"},           // 55 keypad 8
    {1107, "9", "9"},           // 56 keypad 9
    {1108, "+", "+"},           // 57 keypad plus
    {1040, "CapsLock", "Caps"}, // 58 Caps Lock
    {1041, "A", "A"},           // 59 letter A
    {1042, "S", "S"},           // 60 letter S
    {1043, "D", "D"},           // 61 letter D
    {1044, "F", "F"},           // 62 letter F
    {1045, "G", "G"},           // 63 letter G
    {1052, "H", "H"},           // 64 letter H
    {1053, "J", "J"},           // 65 letter J
    {1054, "K", "K"},           // 66 letter K
    {1064, "L", "L"},           // 67 letter L
    {1056, ";", "Ö"},           // 68 semicolon key
    {1092, "'", "Ä"},           // 69 apostrophe key
    {1058, "Enter", "Enter"},   // 70 Enter
    {1102, "4", "4"},           // 71 keypad 4
    {1103, "5", "5"},           // 72 keypad 5
    {1104, "6", "6"},           // 73 keypad 6
    {1046, "Shift", "Shift"},   // 74 left Shift
    {1057, "\\", "<"},          // 75 ISO key between left Shift and Z
    {1047, "Z", "Z"},           // 76 letter Z
    {1048, "X", "X"},           // 77 letter X
    {1049, "C", "C"},           // 78 letter C
    {1050, "V", "V"},           // 79 letter V
    {1051, "B", "B"},           // 80 letter B
    {1069, "N", "N"},           // 81 letter N
    {1070, "M", "M"},           // 82 letter M
    {1071, ",", ","},           // 83 comma key
    {1072, ".", "."},           // 84 full stop key
    {1093, "/", "-"},           // 85 slash key
    {1074, "Shift", "Shift"},   // 86 right Shift
    {1087, "▲", "▲"},           // 87 Up arrow
    {1099, "1", "1"},           // 88 keypad 1
    {1100, "2", "2"},           // 89 keypad 2
    {1101, "3", "3"},           // 90 keypad 3
    {1109, "Enter", "Enter"},   // 91 keypad Enter
    {1077, "Ctrl", "Ctrl"},     // 92 left Ctrl
    {1078, "Win", "Win"},       // 93 left Win
    {1079, "Alt", "Alt"},       // 94 left Alt
    {1080, "Space", "Space"},   // 95 Space
    {1094, "Alt", "Alt"},       // 96 right Alt
    {1019, "Win", "Win"},       // 97 right Win
    {1083, "App", "App"},       // 98 App (menu) key
    {1084, "Ctrl", "Ctrl"},     // 99 right Ctrl
    {1089, "◀", "◀"},           // 100 Left arrow
    {1088, "▼", "▼"},           // 101 Down arrow
    {1090, "▶", "▶"},           // 102 Right arrow
    {1098, "0", "0"},           // 103 keypad 0
    {1110, "DEL", "Del"},       // 104 keypad Del
    {1111, "", "M-L"},          // 105 left mouse button
    {1095, "", "M-M"},          // 106 middle mouse button
    {1112, "", "M-R"},          // 107 right mouse button
};

// The full-size keyboards with their extra keys (top-row Delete, Clear, X1 to X4, Fn).
constexpr FullKeyRow kRows111[] = {
    {1000, "ESC", "ESC"},       // 0 Esc
    {1001, "F1", "F1"},         // 1 F1
    {1002, "F2", "F2"},         // 2 F2
    {1003, "F3", "F3"},         // 3 F3
    {1004, "F4", "F4"},         // 4 F4
    {1005, "F5", "F5"},         // 5 F5
    {1006, "F6", "F6"},         // 6 F6
    {1007, "F7", "F7"},         // 7 F7
    {1008, "F8", "F8"},         // 8 F8
    {1009, "F9", "F9"},         // 9 F9
    {1010, "F10", "F10"},       // 10 F10
    {1011, "F11", "F11"},       // 11 F11
    {1012, "F12", "F12"},       // 12 F12
    {1113, "Delete", "Delete"}, // 13 Delete (top row)
    {1073, "ScrLck", "ScrLk"},  // 14 Scroll Lock
    {1081, "Pause", "Pause"},   // 15 Pause
    {1122, "Clear", "Clear"},   // 16 Clear
    {1095, "X1", "X1"},         // 17 X1
    {1015, "X2", "X2"},         // 18 X2
    {1111, "X3", "X3"},         // 19 X3
    {1112, "X4", "X4"},         // 20 X4
    {1020, "`", "§"},           // 21 grave accent key, left of 1
    {1021, "1", "1"},           // 22 digit 1
    {1022, "2", "2"},           // 23 digit 2
    {1023, "3", "3"},           // 24 digit 3
    {1024, "4", "4"},           // 25 digit 4
    {1025, "5", "5"},           // 26 digit 5
    {1026, "6", "6"},           // 27 digit 6
    {1027, "7", "7"},           // 28 digit 7
    {1028, "8", "8"},           // 29 digit 8
    {1029, "9", "9"},           // 30 digit 9
    {1091, "0", "0"},           // 31 digit 0
    {1031, "-", "-"},           // 32 minus key
    {1032, "=", "="},           // 33 equals key
    {1033, "Back", "Back"},     // 34 Backspace
    {1013, "INS", "INS"},       // 35 Insert
    {1085, "HOME", "Home"},     // 36 Home
    {1076, "PGUP", "PgUp"},     // 37 Page Up
    {1082, "NUM", "Num"},       // 38 Num Lock
    {1014, "/", "/"},           // 39 keypad divide
    {1096, "*", "*"},           // 40 keypad multiply
    {1097, "-", "-"},           // 41 keypad minus
    {1034, "Tab", "Tab"},       // 42 Tab
    {1035, "Q", "Q"},           // 43 letter Q
    {1036, "W", "W"},           // 44 letter W
    {1037, "E", "E"},           // 45 letter E
    {1038, "R", "R"},           // 46 letter R
    {1039, "T", "T"},           // 47 letter T
    {1061, "Y", "Y"},           // 48 letter Y
    {1062, "U", "U"},           // 49 letter U
    {1063, "I", "I"},           // 50 letter I
    {1055, "O", "O"},           // 51 letter O
    {1065, "P", "P"},           // 52 letter P
    {1066, "[", "Å"},           // 53 left bracket key
    {1067, "]", "¨"},           // 54 right bracket key
    {1059, "\\", "'"},          // 55 backslash key above Enter
    {1060, "Del", "Del"},       // 56 Delete (navigation block)
    {1086, "End", "End"},       // 57 End
    {1075, "PGDN", "PgDn"},     // 58 Page Down
    {1105, "7", "7"},           // 59 keypad 7
    {1106, "8", "8"},           // 60 keypad 8
    {1107, "9", "9"},           // 61 keypad 9
    {1108, "+", "+"},           // 62 keypad plus
    {1040, "CapsLock", "Caps"}, // 63 Caps Lock
    {1041, "A", "A"},           // 64 letter A
    {1042, "S", "S"},           // 65 letter S
    {1043, "D", "D"},           // 66 letter D
    {1044, "F", "F"},           // 67 letter F
    {1045, "G", "G"},           // 68 letter G
    {1052, "H", "H"},           // 69 letter H
    {1053, "J", "J"},           // 70 letter J
    {1054, "K", "K"},           // 71 letter K
    {1064, "L", "L"},           // 72 letter L
    {1056, ";", "Ö"},           // 73 semicolon key
    {1092, "'", "Ä"},           // 74 apostrophe key
    {1058, "Enter", "Enter"},   // 75 Enter
    {1102, "4", "4"},           // 76 keypad 4
    {1103, "5", "5"},           // 77 keypad 5
    {1104, "6", "6"},           // 78 keypad 6
    {1046, "Shift", "Shift"},   // 79 left Shift
    {1057, "<", "<"},           // 80 ISO key between left Shift and Z
    {1047, "Z", "Z"},           // 81 letter Z
    {1048, "X", "X"},           // 82 letter X
    {1049, "C", "C"},           // 83 letter C
    {1050, "V", "V"},           // 84 letter V
    {1051, "B", "B"},           // 85 letter B
    {1069, "N", "N"},           // 86 letter N
    {1070, "M", "M"},           // 87 letter M
    {1071, ",", ","},           // 88 comma key
    {1072, ".", "."},           // 89 full stop key
    {1093, "/", "-"},           // 90 slash key
    {1074, "Shift", "Shift"},   // 91 right Shift
    {1087, "▲", "▲"},           // 92 Up arrow
    {1099, "1", "1"},           // 93 keypad 1
    {1100, "2", "2"},           // 94 keypad 2
    {1101, "3", "3"},           // 95 keypad 3
    {1109, "Enter", "Enter"},   // 96 keypad Enter
    {1077, "Ctrl", "Ctrl"},     // 97 left Ctrl
    {1030, "Fn", "Fn"},         // 98 Fn
    {1078, "Win", "Win"},       // 99 left Win
    {1079, "Alt", "Alt"},       // 100 left Alt
    {1080, "Space", "Space"},   // 101 Space
    {1094, "Alt", "Alt"},       // 102 right Alt
    {1158, "Win", "Win"},       // 103 right Win
    {1083, "App", "App"},       // 104 App (menu) key
    {1084, "Ctrl", "Ctrl"},     // 105 right Ctrl
    {1089, "◀", "◀"},           // 106 Left arrow
    {1088, "▼", "▼"},           // 107 Down arrow
    {1090, "▶", "▶"},           // 108 Right arrow
    {1098, "0", "0"},           // 109 keypad 0
    {1110, "DEL", "Del"},       // 110 keypad Del
};

struct SplitKeyRow {
    UINT controlId;
    const char* us;
    const char* uk;
    const char* nordic;
    const char* french;
    const char* german;
    const char* keypadOverlay;
};

// The split keyboard: FN, M1-M4, then row by row, left-hand column first.
constexpr SplitKeyRow kSplitRows[] = {
    {1019, "FN", "FN", "FN", "FN", "FN", ""},                        // 0
    {1015, "M1", "M1", "M1", "M1", "M1", ""},                        // 1
    {1016, "M2", "M2", "M2", "M2", "M2", ""},                        // 2
    {1017, "M3", "M3", "M3", "M3", "M3", ""},                        // 3
    {1018, "M4", "M4", "M4", "M4", "M4", ""},                        // 4
    {1000, "ESC", "ESC", "ESC", "ESC", "ESC", ""},                   // 5
    {1001, "F1", "F1", "F1", "F1", "F1", ""},                        // 6
    {1002, "F2", "F2", "F2", "F2", "F2", ""},                        // 7
    {1003, "F3", "F3", "F3", "F3", "F3", ""},                        // 8
    {1004, "F4", "F4", "F4", "F4", "F4", ""},                        // 9
    {1005, "F5", "F5", "F5", "F5", "F5", ""},                        // 10
    {1006, "F6", "F6", "F6", "F6", "F6", ""},                        // 11
    {1007, "F7", "F7", "F7", "F7", "F7", ""},                        // 12
    {1008, "F8", "F8", "F8", "F8", "F8", ""},                        // 13
    {1009, "F9", "F9", "F9", "F9", "F9", ""},                        // 14
    {1010, "F10", "F10", "F10", "F10", "F10", ""},                   // 15
    {1011, "F11", "F11", "F11", "F11", "F11", ""},                   // 16
    {1012, "F12", "F12", "F12", "F12", "F12", ""},                   // 17
    {1013, "INS", "INS", "INS", "INS", "INS", ""},                   // 18
    {1068, "PS", "PS", "PS", "PS", "PS", ""},                        // 19
    {1020, "`", "`", "§", "²", "`", ""},                             // 20
    {1021, "1", "1", "1", "&", "1", ""},                             // 21
    {1022, "2", "2", "2", "é", "2", ""},                             // 22
    {1023, "3", "3", "3", "\"", "3", ""},                            // 23
    {1024, "4", "4", "4", "'", "4", ""},                             // 24
    {1025, "5", "5", "5", "(", "5", ""},                             // 25
    {1026, "6", "6", "6", "-", "6", ""},                             // 26
    {1027, "7", "7", "7", "è", "7", "7"},                            // 27
    {1028, "8", "8", "8", "_", "8", "8"},                            // 28
    {1029, "9", "9", "9", "ç", "9", "9"},                            // 29
    {1091, "0", "0", "0", "à", "0", "-"},                            // 30
    {1031, "-", "-", "+", ")", "ß", ""},                             // 31
    {1032, "=", "=", "´", "=", "´", ""},                             // 32
    {1033, "Back", "Back", "Back", "Back", "Back", ""},              // 33
    {1034, "Tab", "Tab", "Tab", "Tab", "Tab", ""},                   // 34
    {1035, "Q", "Q", "Q", "A", "Q", "Num"},                          // 35
    {1036, "W", "W", "W", "Z", "W", "Scroll"},                       // 36
    {1037, "E", "E", "E", "E", "E", "Pause"},                        // 37
    {1038, "R", "R", "R", "R", "R", ""},                             // 38
    {1039, "T", "T", "T", "T", "T", ""},                             // 39
    {1061, "Y", "Y", "Y", "Y", "Z", ""},                             // 40
    {1062, "U", "U", "U", "U", "U", "4"},                            // 41
    {1063, "I", "I", "I", "I", "I", "5"},                            // 42
    {1055, "O", "O", "O", "O", "O", "6"},                            // 43
    {1065, "P", "P", "P", "P", "P", ""},                             // 44
    {1066, "[", "[", "Å", "^", "Ü", ""},                             // 45
    {1067, "]", "]", "¨", "$", "+", ""},                             // 46
    {1059, "\\", "#", "'", "*", "#", ""},                            // 47
    {1060, "Del", "Del", "Del", "Del", "Del", ""},                   // 48
    {1040, "Caps", "Caps", "Caps", "Caps", "Caps", ""},              // 49
    {1041, "A", "A", "A", "Q", "A", ""},                             // 50
    {1042, "S", "S", "S", "S", "S", ""},                             // 51
    {1043, "D", "D", "D", "D", "D", ""},                             // 52
    {1044, "F", "F", "F", "F", "F", ""},                             // 53
    {1045, "G", "G", "G", "G", "G", ""},                             // 54
    {1052, "H", "H", "H", "H", "H", ""},                             // 55
    {1053, "J", "J", "J", "J", "J", "1"},                            // 56
    {1054, "K", "K", "K", "K", "K", "2"},                            // 57
    {1064, "L", "L", "L", "L", "L", "3"},                            // 58
    {1056, ";", ";", "Ö", "M", "Ö", "*"},                            // 59
    {1092, "'", "'", "Ä", "ù", "Ä", ""},                             // 60
    {1058, "Enter", "Enter", "Enter", "Enter", "Enter", "Enter"},    // 61
    {1076, "PGUP", "PGUP", "PGUP", "PGUP", "PGUP", ""},              // 62
    {1046, "Shift-L", "Shift-L", "Shift-L", "Shift-L", "Shift", ""}, // 63
    {1057, "<", "\\", "<", "<", "<", ""},                            // 64
    {1047, "Z", "Z", "Z", "W", "Y", ""},                             // 65
    {1048, "X", "X", "X", "X", "X", ""},                             // 66
    {1049, "C", "C", "C", "C", "C", ""},                             // 67
    {1050, "V", "V", "V", "V", "V", ""},                             // 68
    {1051, "B", "B", "B", "B", "B", ""},                             // 69
    {1069, "N", "N", "N", "N", "N", "0"},                            // 70
    {1070, "M", "M", "M", ",", "M", "/"},                            // 71
    {1071, ",", ",", ",", ";", ",", ""},                             // 72
    {1072, ".", ".", ".", ":", ".", ""},                             // 73
    {1093, "/", "/", "-", "!", "-", ""},                             // 74
    {1074, "Shift-R", "Shift-R", "Shift-R", "Shift-R", "Shift", ""}, // 75
    {1075, "PGDN", "PGDN", "PGDN", "PGDN", "PGDN", ""},              // 76
    {1077, "Ctrl-L", "Ctrl-L", "Ctrl-L", "Ctrl-L", "Ctrl", ""},      // 77
    {1078, "Win", "Win", "Win", "Win", "Win", ""},                   // 78
    {1079, "Alt-L", "Alt-L", "Alt-L", "Alt-L", "Alt", ""},           // 79
    {1080, "Space", "Space", "Space", "Space", "Space", ""},         // 80
    {1081, "Space2", "Space2", "Space2", "Space2", "Space2", ""},    // 81
    {1094, "Alt-R", "Alt-R", "AltGr", "Alt-R", "AltGr", ""},         // 82
    {1083, "App", "App", "App", "App", "App", ""},                   // 83
    {1084, "Ctrl-R", "Ctrl-R", "Ctrl-R", "Ctrl-R", "Ctrl", ""},      // 84
    {1085, "Home", "Home", "Home", "Home", "Home", ""},              // 85
    {1087, "▲", "▲", "▲", "▲", "▲", ""},                             // 86
    {1086, "End", "End", "End", "End", "End", ""},                   // 87
    {1089, "◀", "◀", "◀", "◀", "◀", ""},                             // 88
    {1088, "▼", "▼", "▼", "▼", "▼", ""},                             // 89
    {1090, "▶", "▶", "▶", "▶", "▶", ""},                             // 90
};

constexpr KeyLabelTable<SPLIT_KEY_COUNT> SplitColumn(const char* SplitKeyRow::*caption) {
    KeyLabelTable<SPLIT_KEY_COUNT> table{};
    for (std::size_t i = 0; i < SPLIT_KEY_COUNT; ++i)
        table[i] = {kSplitRows[i].controlId, kSplitRows[i].*caption};
    return table;
}

static_assert(std::size(kRows108) == 108);
static_assert(std::size(kRows111) == 111);
static_assert(std::size(kSplitRows) == SPLIT_KEY_COUNT);

} // namespace

constexpr KeyLabelTable<108> KeyLabelsUs108 = UsColumn(kRows108);
constexpr KeyLabelTable<108> KeyLabelsNordic108 = NordicColumn(kRows108);
constexpr KeyLabelTable<105> KeyLabelsUs105 = FirstRows<105>(KeyLabelsUs108);
constexpr KeyLabelTable<105> KeyLabelsNordic105 = FirstRows<105>(KeyLabelsNordic108);
constexpr KeyLabelTable<111> KeyLabelsUs111 = UsColumn(kRows111);
constexpr KeyLabelTable<111> KeyLabelsNordic111 = NordicColumn(kRows111);

// The two keypads: four top keys, Tab and the numeric keypad. Keypad 0 follows keypad 9.
constexpr KeyLabelTable<22> KeyLabelsKeypad22 = {{
    {1001, "F1"},    // 0 top key 1
    {1002, "F2"},    // 1 top key 2
    {1003, "F3"},    // 2 top key 3
    {1004, "F4"},    // 3 top key 4
    {1034, "Tab"},   // 4 Tab
    {1082, "NUM"},   // 5 Num Lock
    {1014, "/"},     // 6 keypad divide
    {1096, "*"},     // 7 keypad multiply
    {1097, "-"},     // 8 keypad minus
    {1108, "+"},     // 9 keypad plus
    {1109, "ENTER"}, // 10 keypad Enter
    {1099, "1"},     // 11 keypad 1
    {1100, "2"},     // 12 keypad 2
    {1101, "3"},     // 13 keypad 3
    {1102, "4"},     // 14 keypad 4
    {1103, "5"},     // 15 keypad 5
    {1104, "6"},     // 16 keypad 6
    {1105, "7"},     // 17 keypad 7
    {1106, "8"},     // 18 keypad 8
    {1107, "9"},     // 19 keypad 9
    {1098, "0"},     // 20 keypad 0
    {1110, "DEL"},   // 21 keypad Del
}};

constexpr KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsUs = SplitColumn(&SplitKeyRow::us);
constexpr KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsUk = SplitColumn(&SplitKeyRow::uk);
constexpr KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsNordic = SplitColumn(&SplitKeyRow::nordic);
constexpr KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsFrench = SplitColumn(&SplitKeyRow::french);
constexpr KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsGerman = SplitColumn(&SplitKeyRow::german);
constexpr KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsKeypadOverlay =
    SplitColumn(&SplitKeyRow::keypadOverlay);
