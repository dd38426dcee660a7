#pragma once

#include "device/hid_protocol.h"
#include "platform/result.h"

#include <array>
#include <optional>
#include <span>

#include <QString>

// Firmware update files (".suf"): a 512-byte header naming the device the firmware is
// meant for, then the scrambled application image.

inline constexpr std::size_t SUF_HEADER_SIZE = 512;
inline constexpr std::size_t SUF_TAG_SIZE = 16;
inline constexpr std::size_t SUF_PRODUCT_ID_OFFSET = 0x10;
inline constexpr std::size_t SUF_VENDOR_ID_OFFSET = 0x12;
inline constexpr std::size_t SUF_BLOCK_SIZE = 512;
inline constexpr std::size_t SUF_MAX_FILE_SIZE = SUF_HEADER_SIZE + APROM_MAX_SIZE;
static_assert(SUF_VENDOR_ID_OFFSET + 2 <= SUF_HEADER_SIZE);

using SufTag = std::array<char, SUF_TAG_SIZE>;
// The tags of the family; files are compared with the fifth only.
extern const std::array<SufTag, 5> SufFamilyTags;
inline constexpr std::size_t SUF_COMPARED_TAG = 4;

inline constexpr std::size_t SUF_SCRAMBLE_TABLE_SIZE = 16;
using SufScrambleTable = std::array<BYTE, SUF_SCRAMBLE_TABLE_SIZE>;
// The table the program uses unless the setting "Firmware/SufScrambleTable" (32
// hexadecimal digits) names another.
extern const SufScrambleTable kDefaultSufScrambleTable;
SufScrambleTable sufScrambleTable();
// 32 hexadecimal digits; nullopt for anything else.
std::optional<SufScrambleTable> parseSufScrambleTable(const QString& text);

struct SufHeader {
    SufTag tag{};
    WORD productId = 0;
    WORD vendorId = 0;
    DeviceId deviceId() const { return makeDeviceId(vendorId, productId); }
};
// Needs at least the first 20 bytes.
SufHeader parseSufHeader(std::span<const BYTE> file);

// What makes a file unfit, checked before anything reaches a device.
enum class SufProblem { None, TooShort, EmptyBody, TooLarge, WrongTag };
SufProblem checkSufFile(std::span<const BYTE> file, bool compareTag);
// A sentence for the user.
QString sufProblemText(SufProblem problem);

// A firmware update file read whole, never blocking: anything but a regular file is refused
// unread, and a file larger than any firmware file is refused with TooLarge as the detail
// (None for a file that cannot be read). The message is for the user.
using SufFileLoad = Result<QByteArray, SufProblem>;
SufFileLoad readSufFile(const QString& path);

// Unscrambling is its own inverse: for block k and position i in it, each byte is XORed
// with table[i % 16], k % 256 and i % 256.
void unscrambleSufBody(std::span<BYTE> body, const SufScrambleTable& table);
