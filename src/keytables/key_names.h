#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QString>

// The one table through which the program names keys and converts between key codes: each
// key's Windows virtual key, its set-1 make code, its HID usage (keyboard page) and two
// display names. Searches walk the rows from the first and stop at the first match, so the
// row order decides between keys that share a code.

struct KeyNameEntry {
    std::uint8_t vk = 0;
    std::uint8_t scan = 0; // make code without its E0 prefix
    std::uint8_t usage = 0;
    std::string_view shortName; // UTF-8
    std::string_view longName;  // UTF-8

    QString ShortName() const {
        return QString::fromUtf8(shortName.data(), static_cast<qsizetype>(shortName.size()));
    }
    QString LongName() const {
        return QString::fromUtf8(longName.data(), static_cast<qsizetype>(longName.size()));
    }
};

// A row's make code as raw input reports it (0xE000 added for keys sent with the E0 prefix)
// and its usage.
struct ScanUsagePair {
    std::uint32_t scanCode = 0;
    std::uint32_t usage = 0;
};

inline constexpr std::size_t KEY_NAME_COUNT = 106;

using KeyNameTable = std::array<KeyNameEntry, KEY_NAME_COUNT>;

// US names. Constant data: ready before any code runs, never changed.
extern const KeyNameTable KeyNames;
// The same keys with the short names of a Swedish keyboard; only the short names differ.
extern const KeyNameTable KeyNamesNordic;
// Row i of KeyNames with its prefixed make code.
extern const std::array<ScanUsagePair, KEY_NAME_COUNT> ScanUsageTable;

// The usage of the key a raw keyboard record stands for, 0 when the table has none.
// rawFlags: bit 0 key up, bit 1 E0 prefix, bit 2 E1 prefix. Callers without flags pass 0,
// which reads right Ctrl, right Alt and keypad Enter as their left or main-block twins.
int RawKeyToHidUsage(std::uint16_t vk, std::uint16_t makeCode, std::uint16_t rawFlags);

// code is a key as macro events store it: virtual key | make code << 8. The first row with
// that virtual key and, when the high byte is not 0, that make code; usage 0 / index -1
// when none.
int VkToHidUsage(std::uint16_t code);
int FindKeyIndex(std::uint16_t code);

// virtual key | make code << 8 of the first row with that usage; the low 16 bits of usage
// itself when no row has it.
std::uint16_t HidUsageToVk(std::uint32_t usage);

// The short name of the first row with the usage's low byte, Nordic when the interface
// language (GetUiLangId) is Swedish; empty when no row has it.
QString GetKeyNameByUsage(std::uint32_t usage);

// The first row with that virtual key, -1 when none.
int KeyIndexFromVk(int vk);
// The long name of a row; "(Unknown)" for an index outside the table (-1 included).
QString GetKeyLongName(int index);
// The long name of the first row with that virtual key, "(Unknown)" when none.
QString GetKeyLongNameByVk(int vk);
