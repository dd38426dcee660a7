/*
 * Handles firmware update files. readSufFile loads the bytes, checkSufFile judges size and family
 * tag with parseSufHeader, and sufProblemText words the result. unscrambleSufBody restores the
 * body in place with the table from sufScrambleTable, which is taken from a program setting when
 * that parses and is otherwise the built-in default.
 */
#include "device/suf_file.h"

#include "platform/byte_order.h"
#include "platform/safe_file.h"
#include "platform/settings_file.h"

#include <algorithm>
#include <cstring>

#include <QFileInfo>

namespace {

// Copies the literal's 16 characters and drops its terminating null; the parameter's array type
// makes a literal of any other length fail to compile.
constexpr SufTag tag(const char (&text)[SUF_TAG_SIZE + 1]) {
    SufTag result{};
    for (std::size_t i = 0; i < SUF_TAG_SIZE; ++i)
        result[i] = text[i];
    return result;
}

// Gives the value of one hexadecimal digit of either case, or -1 for any other character.
int hexDigit(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

// checkSufFile only ever uses the entry at SUF_COMPARED_TAG.
const std::array<SufTag, 5> SufFamilyTags = {tag("SOMBRIA KEYBOARD"), tag("___QUENTHAVEN___"),
                                             tag("QUENTHAVEN_MOUSE"), tag("QUENTHAVEN___JQX"),
                                             tag("TALMIRONE_BRELKO")};

const SufScrambleTable kDefaultSufScrambleTable = {0x5A, 0xC3, 0x17, 0x8E, 0x29, 0xF4, 0x6B, 0xD0,
                                                   0x3E, 0x91, 0x47, 0xAC, 0x02, 0x7D, 0xB8, 0x65};

std::optional<SufScrambleTable> parseSufScrambleTable(const QString& text) {
    // Surrounding whitespace is ignored. Exactly 32 digits are needed, and each pair gives one
    // byte with the first digit high; for example, "a7" gives 0xA7.
    const QString digits = text.trimmed();
    if (digits.size() != static_cast<qsizetype>(2 * SUF_SCRAMBLE_TABLE_SIZE))
        return std::nullopt;
    SufScrambleTable table{};
    for (std::size_t i = 0; i < SUF_SCRAMBLE_TABLE_SIZE; ++i) {
        const int high = hexDigit(digits[static_cast<qsizetype>(2 * i)]);
        const int low = hexDigit(digits[static_cast<qsizetype>(2 * i + 1)]);
        if (high < 0 || low < 0)
            return std::nullopt;
        table[i] = static_cast<BYTE>(high << 4 | low);
    }
    return table;
}

// A missing setting, or one that does not parse, falls back to the default without any notice.
SufScrambleTable sufScrambleTable() {
    const std::optional<QString> stored =
        platform::programSetting(QStringLiteral("Firmware/SufScrambleTable"));
    if (!stored)
        return kDefaultSufScrambleTable;
    return parseSufScrambleTable(*stored).value_or(kDefaultSufScrambleTable);
}

SufHeader parseSufHeader(std::span<const BYTE> file) {
    SufHeader header;
    // The tag and ids are read at fixed offsets without a size check, so callers must pass at
    // least 20 bytes; checkSufFile does this by requiring the whole header first.
    std::memcpy(header.tag.data(), file.data(), SUF_TAG_SIZE);
    header.productId = platform::getU16(file, SUF_PRODUCT_ID_OFFSET);
    header.vendorId = platform::getU16(file, SUF_VENDOR_ID_OFFSET);
    return header;
}

SufProblem checkSufFile(std::span<const BYTE> file, bool compareTag) {
    // The size checks come first, so parseSufHeader only sees a whole header. A file of exactly
    // 512 bytes is a header with no firmware.
    if (file.size() < SUF_HEADER_SIZE)
        return SufProblem::TooShort;
    if (file.size() == SUF_HEADER_SIZE)
        return SufProblem::EmptyBody;
    if (file.size() > SUF_MAX_FILE_SIZE)
        return SufProblem::TooLarge;
    // The tag is compared only when compareTag is set, and only against the fifth family tag.
    if (compareTag && parseSufHeader(file).tag != SufFamilyTags[SUF_COMPARED_TAG])
        return SufProblem::WrongTag;
    return SufProblem::None;
}

QString sufProblemText(SufProblem problem) {
    switch (problem) {
    case SufProblem::None:
        return {};
    case SufProblem::TooShort:
        return QStringLiteral("The file is too short to be a firmware update file.");
    case SufProblem::EmptyBody:
        return QStringLiteral("The firmware update file holds no firmware.");
    case SufProblem::TooLarge:
        return QStringLiteral("The firmware in the file is larger than the device's application flash.");
    case SufProblem::WrongTag:
        return QStringLiteral("The file is not a firmware update file for this device family.");
    }
    // Reached only for a value outside the enum.
    return {};
}

SufFileLoad readSufFile(const QString& path) {
    const platform::FileRead file = platform::readRegularFile(path, static_cast<qint64>(SUF_MAX_FILE_SIZE));
    // Only a too-large file carries a SufProblem detail; other read errors fail with the default
    // detail.
    if (file.status == platform::FileReadStatus::TooLarge)
        return SufFileLoad::failed(sufProblemText(SufProblem::TooLarge), path, SufProblem::TooLarge);
    if (!file.ok())
        return SufFileLoad::failed(QStringLiteral("The firmware file %1 cannot be read: %2")
                                       .arg(QFileInfo(path).fileName(), file.error),
                                   path);
    return file.bytes;
}

void unscrambleSufBody(std::span<BYTE> body, const SufScrambleTable& table) {
    for (std::size_t offset = 0; offset < body.size(); ++offset) {
        // Each byte's key depends on its block and its position within that 512-byte block. For
        // example, body offset 1000 is block 1, position 488, so it is XORed with table[8], 1 and
        // 0xE8; doing this twice gives back the original byte.
        const std::size_t block = offset / SUF_BLOCK_SIZE;
        const std::size_t position = offset % SUF_BLOCK_SIZE;
        body[offset] = static_cast<BYTE>(body[offset] ^ table[position % SUF_SCRAMBLE_TABLE_SIZE] ^
                                         (block & 0xFF) ^ (position & 0xFF));
    }
}
