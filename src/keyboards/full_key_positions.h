#pragma once

#include "keyboards/full_reprogram_block.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include <QString>

// The 111 key tiles of the Zephyk and Marrowin pages, in key-index order (the index of the
// page's key-button and caption arrays): each tile's control id, the key name its click
// hands to the key editing, and the key's bit in a record's SourceKeyBitmap.

inline constexpr std::size_t FULL_KEY_COUNT = 111;
inline constexpr int FN_KEY_INDEX = 98;
inline constexpr int K45_KEY_INDEX = 80;
inline constexpr int X1_KEY_INDEX = 17;
inline constexpr int X4_KEY_INDEX = 20;

// What a click on the tile does: key editing through the key picker, or the function popup
// (X1 to X4 only).
enum class KeyClick { EditKey, Popup };

struct FullKeyPosition {
    UINT controlId = 0;
    std::string_view keyName; // UTF-8; not the tile's caption
    BYTE byte = 0;            // in the SourceKeyBitmap
    BYTE mask = 0;
    KeyClick click = KeyClick::EditKey;

    QString KeyName() const {
        return QString::fromUtf8(keyName.data(), static_cast<qsizetype>(keyName.size()));
    }
};

extern const std::array<FullKeyPosition, FULL_KEY_COUNT> FullKeyPositions;

// The order in which GetKeyIndex tests the keys; the Fn key comes last, so that a record
// of the Fn layer names the key it remaps.
extern const std::array<BYTE, FULL_KEY_COUNT> GetKeyIndexOrder;

// The key index that sourceKeys name: the first key of GetKeyIndexOrder whose bit is set;
// -1 when no key bit is set. Only the Fn bit gives FN_KEY_INDEX.
int GetKeyIndex(const SourceKeyBitmap& sourceKeys);

// The key's bit, with the Fn-layer bit as well when fnLayer; all zero for an index outside
// the table.
SourceKeyBitmap SourceKeysOf(int keyIndex, bool fnLayer);

// The record under edit when a key is edited: its source keys (SourceKeysOf) and an empty
// target.
FullRemapEntry EntryForKey(int keyIndex, bool fnLayer);

std::optional<int> FullKeyIndexOfControl(UINT controlId);

bool IsPopupKey(int keyIndex);

// The index of the record among the first recordCount whose source keys name keyIndex (in
// either layer); -1 when the key has none.
int FindRecordOfKey(const FullReprogramBlock& block, WORD recordCount, int keyIndex);
