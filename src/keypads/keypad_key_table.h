#pragma once

#include "keypads/keypad_model.h"
#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include <QString>

// The keypad's 22 keys. A key is known by its index (the order of the page's key buttons and
// of every per-key table) and, inside a remap record, by one bit of the record's 22-byte
// source bitmap. The table is the same on both keypads, so a record names the same key on
// either.

inline constexpr std::size_t KEYPAD_KEY_COUNT = 22;
inline constexpr std::size_t KEYPAD_SOURCE_KEYS_SIZE = 22;
using KeypadSourceKeyBitmap = std::array<BYTE, KEYPAD_SOURCE_KEYS_SIZE>;

struct KeypadKey {
    UINT controlId = 0;
    std::string_view name; // "top 1" to "top 4" for the unlabelled top row
    BYTE sourceByte = 0;
    BYTE sourceMask = 0;
    // What an edit shows when the key ends up with no target text (UTF-8).
    std::string_view fallbackLabel;
    // What the key shows after a full reset of the page (UTF-8).
    std::string_view resetCaption;

    QString FallbackLabel() const { return fromUtf8(fallbackLabel); }
    QString ResetCaption() const { return fromUtf8(resetCaption); }

private:
    static QString fromUtf8(std::string_view text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
};

extern const std::array<KeypadKey, KEYPAD_KEY_COUNT> KeypadKeys;

// The bitmap with only the key's bit set; all zero for an index outside the table.
KeypadSourceKeyBitmap sourceKeysOf(std::size_t keyIndex);

// The key that sourceKeys names, -1 when none of the 22 key bits is set. With several set,
// the keys are tested in a fixed order (top row first, then the digits from 7 upwards).
int GetKeyIndex(const KeypadSourceKeyBitmap& sourceKeys);

// The key of a key-button control.
std::optional<std::size_t> keypadKeyOfControl(UINT controlId);

// Whether a click on the key opens the function menu; otherwise it goes straight to the key
// picker. On the BLE NumPad only top 1 to top 3 have the menu.
bool keyOpensFunctionMenu(KeypadKind kind, std::size_t keyIndex);

// What a partial reset shows on a key that had a record (its entry of the keypad caption
// table); empty for an index outside the table.
QString remappedResetCaption(std::size_t keyIndex);
