#pragma once

#include "device/block_write_record.h"
#include "device/device_macro.h"
#include "device/hid_protocol.h"
#include "platform/result.h"

#include <optional>
#include <span>
#include <vector>

#include <QString>

// The device macro store ("KRAM") at 0x10000 of the data flash: the magic, written last;
// the macro count; 30 offsets counted from 0x10000; then the macros, each a 24-byte
// header followed by its steps in their 8- or 12-byte form.

inline constexpr DWORD KRAM_MAGIC = 0x4D41524B; // "KRAM"
inline constexpr std::size_t KRAM_MAGIC_SIZE = 4;
// The store as one block, for its write record (BlockWriteWasCut) and its kept copy.
inline constexpr BlockPlace KRAM_TABLE_PLACE{REGION_DATAFLASH, KRAM_TABLE_ADDR};
inline constexpr std::size_t KRAM_MAX_MACROS = 30;
// The image written from 0x10004: the count, then the 30 offsets.
inline constexpr std::size_t KRAM_IMAGE_HEAD_SIZE = 4 + 4 * KRAM_MAX_MACROS;
// What the first read pass fetches from 0x10000: magic, count and offsets 0 to 28.
inline constexpr std::size_t KRAM_READ_HEAD_SIZE = 124;
inline constexpr DWORD KRAM_FIRST_MACRO_OFFSET = KRAM_MAGIC_SIZE + KRAM_IMAGE_HEAD_SIZE;
static_assert(KRAM_IMAGE_HEAD_SIZE == 124);
static_assert(KRAM_FIRST_MACRO_OFFSET == 0x80);

// The buffers that the table is assembled in and read into.
inline constexpr UINT KRAM_BUFFER_SIZE = 0xF000;
// Store capacities, in bytes from 0x10000.
inline constexpr UINT KRAM_CAPACITY_KEYPAD = 0xE800;
inline constexpr UINT KRAM_CAPACITY_KEYBOARD = 0xEA00;
inline constexpr UINT KRAM_CAPACITY_MOUSE = 0xF000;
static_assert(KRAM_TABLE_ADDR + KRAM_CAPACITY_KEYPAD == NUMPAD_LAYER1_ADDR);
static_assert(KRAM_TABLE_ADDR + KRAM_CAPACITY_KEYBOARD == NANO_ID_BLOCK_ADDR);
static_assert(KRAM_TABLE_ADDR + KRAM_CAPACITY_MOUSE == PROFILE_TABLE_ADDR);

inline constexpr UINT KRAM_ERASE_STEP = 512;
inline constexpr int KRAM_PAUSE_AFTER_FINISH_MS = 500;

// L: the length of the image written from 0x10004 (0 for an empty list); only the first 30
// macros count.
UINT kramTableSize(std::span<const DeviceMacro> macros);
UINT GetKramTableSize();

// Why a list cannot be written, or nullopt when it can: a macro with 0xFFFF or more steps,
// or a table (with its magic) larger than the capacity.
enum class KramWriteProblem { TooManySteps, TooLarge };
std::optional<KramWriteProblem> kramWriteProblem(std::span<const DeviceMacro> macros, UINT capacity);

// The image of length L written from 0x10004. Call only for a list without a write problem.
std::vector<BYTE> buildKramImage(std::span<const DeviceMacro> macros);

// Rebuilds the macros from the bytes read from 0x10000, one record per macro the table
// counts. Only those bytes are looked at: a macro whose header or steps run past them, or
// whose offset points into the table's head, is an empty record (Partial). NoMagic and
// BadCount leave macros untouched.
enum class KramParseStatus { Complete, Partial, NoMagic, BadCount };
KramParseStatus parseKramTable(std::span<const BYTE> table, std::vector<DeviceMacro>& macros);

// Whether bytes read from 0x10000 (the head at least) are what a write that was cut short
// left: the magic erased while the rest of the head is not (the magic goes last), or a
// macro inside the count whose offset or header is erased flash. An erased store is not cut.
bool IsCutKramTable(std::span<const BYTE> table);

// What CDeviceUpdate::ReadKramTable found. Only Read and Partial change theDeviceMacros.
enum class KramReadStatus {
    Read,    // the whole table
    Partial, // a table with macros that could not be read whole: empty records in their places
    Empty,   // no table: an erased or never written store
    Damaged, // a table that counts more than 30 macros, or one a cut write left
    Failed,  // the device could not be read
};
// A read that got an answer: a table, whole or with empty records in place of the macros
// that could not be read, or none at all.
enum class KramTableFound {
    Whole,   // Read
    Partial, // a table with empty records
    None,    // no table (Empty)
};
struct KramReadFound {
    KramTableFound table = KramTableFound::Whole;
    QString note; // for Partial: what happened and what the user can do
};
// Why there is no answer; Failed first, the default a failure carries.
enum class KramReadFault { Failed, Damaged };
using KramRead = Result<KramReadFound, KramReadFault>;
// The read's status, for the callers that tell each apart.
KramReadStatus kramReadStatus(const KramRead& read);
// The words for the user: a failure's message, or a partial read's note; empty otherwise.
QString kramReadWords(const KramRead& read);

// Addresses of the erases that clear a table of length L with its magic.
std::vector<DWORD> kramEraseAddresses(UINT tableSize, UINT eraseStep = KRAM_ERASE_STEP);
