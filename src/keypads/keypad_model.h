#pragma once

#include "device/block_write_record.h"
#include "device/hid_protocol.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// The two keypads of the family and what sets their pages apart. One page body serves both;
// everything that differs between them is read from here.

enum class KeypadKind {
    BleNumPad, // one key map
    NumPad,    // two layers, each a key map of its own
};

inline constexpr std::size_t KEYPAD_MAGIC_SIZE = 11;
inline constexpr std::string_view KEYPAD_MAGIC_BLE_NUMPAD = "REPROGRAM00";
inline constexpr std::string_view KEYPAD_MAGIC_NUMPAD = "REPROGRAM02";
static_assert(KEYPAD_MAGIC_BLE_NUMPAD.size() == KEYPAD_MAGIC_SIZE);
static_assert(KEYPAD_MAGIC_NUMPAD.size() == KEYPAD_MAGIC_SIZE);

// A record's target: the key picker's 17-byte key bitmap, which the BLE NumPad stores as it
// is; the NumPad stores two more bytes for its wider macro field.
inline constexpr std::size_t KEYPAD_TARGET_SIZE_BLE_NUMPAD = 17;
inline constexpr std::size_t KEYPAD_TARGET_SIZE_NUMPAD = 19;

inline constexpr std::size_t KEYPAD_LAYER_COUNT_MAX = 2;

struct KeypadModel {
    KeypadKind kind;
    std::string_view magic;
    DeviceId applicationId;
    DeviceId bootLoaderId;

    // Bytes of a record's target that belong to the target; the rest of the record is
    // reserved.
    std::size_t targetSize;
    // Device macros that a key can be given, and macro bits that a target is read with (on
    // the BLE NumPad the seventh bit is also the calculator's).
    std::size_t storableMacros;
    std::size_t readableMacroBits;

    // Where the key maps are kept: one block per layer, layer 1 first.
    std::size_t layerCount;
    std::array<DWORD, KEYPAD_LAYER_COUNT_MAX> layerAddresses;

    // The macro manager's settings for the keypad, and the store capacity read at each load.
    int macroDeviceKind;
    UINT macroChunkSize;
    UINT macroStoreLimit;
    UINT loadMacroStoreLimit;

    // Data files: the settings value ("Path" section) whose file name Open proposes, the
    // name both dialogs propose when nothing is remembered, and their file-type text.
    std::string_view openPathValue;
    std::string_view defaultFileName;
    std::string_view fileTypeText;

    std::span<const DWORD> layers() const { return std::span<const DWORD>(layerAddresses).first(layerCount); }
};

// The settings section of the data files' paths, and the value that both keypads' Save reads
// and writes.
inline constexpr std::string_view KEYPAD_PATH_SECTION = "Path";
inline constexpr std::string_view KEYPAD_SAVE_PATH_VALUE = "TolvarnControlCenterData";
inline constexpr std::string_view KEYPAD_FILE_PATTERN = "*.QXN";
inline constexpr std::string_view KEYPAD_FILE_SUFFIX = "QXN";

const KeypadModel& keypadModel(KeypadKind kind);

// How the key map of a layer (0-based; the BLE NumPad has only layer 0) is written: erase,
// pause, pieces, finishing command, pause.
BlockWriteSequence keypadLayerWriteSequence(KeypadKind kind, std::size_t layer);
// Where that layer lives, for its write record and its kept copy.
inline BlockPlace keypadLayerPlace(KeypadKind kind, std::size_t layer) {
    return blockPlaceOf(keypadLayerWriteSequence(kind, layer));
}
