// ".suf" files: the checks against a short reference of the rules, the header fields, the
// unscrambling against its formula and as its own inverse, and the scramble table setting.
#include "device/suf_file.h"
#include "fuzz_input.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The order decides which problem a file with several gets. For example, a 512-byte file with a
// wrong tag reports EmptyBody, and the tag is only reached when the body is 1 to APROM_MAX_SIZE
// bytes.
SufProblem expectedProblem(std::span<const BYTE> file, bool compareTag) {
    if (file.size() < 512)
        return SufProblem::TooShort;
    if (file.size() == 512)
        return SufProblem::EmptyBody;
    if (file.size() - 512 > APROM_MAX_SIZE)
        return SufProblem::TooLarge;
    if (compareTag && std::memcmp(file.data(), "TALMIRONE_BRELKO", 16) != 0)
        return SufProblem::WrongTag;
    return SufProblem::None;
}

// Gives 0-15 for a hex digit of either case and -1 otherwise. The c != 0 test is needed because
// strchr finds the terminator for '\0', which would yield 16.
int hexValue(char c) {
    const char* digits = "0123456789abcdef";
    const char* found = std::strchr(digits, c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    return c != 0 && found != nullptr ? static_cast<int>(found - digits) : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const BYTE> file(data, size);
    for (const bool compareTag : {false, true}) {
        const SufProblem problem = checkSufFile(file, compareTag);
        FUZZ_CHECK(problem == expectedProblem(file, compareTag));
        // A problem text is empty exactly when there is no problem.
        FUZZ_CHECK(sufProblemText(problem).isEmpty() == (problem == SufProblem::None));
    }
    // The header fields need 20 bytes: the 16-byte tag, then product and vendor ids, each
    // little-endian. For example, bytes 0x34 0x12 give 0x1234.
    if (size >= 20) {
        const SufHeader header = parseSufHeader(file);
        FUZZ_CHECK(std::memcmp(header.tag.data(), data, 16) == 0);
        FUZZ_CHECK(header.productId == (data[16] | data[17] << 8));
        FUZZ_CHECK(header.vendorId == (data[18] | data[19] << 8));
    }

    // The first 16 bytes are the table, the rest the body.
    FuzzInput input(file);
    SufScrambleTable table{};
    const auto tableBytes = input.bytes(table.size());
    std::copy(tableBytes.begin(), tableBytes.end(), table.begin());
    const auto rest = input.rest();
    std::vector<BYTE> body(rest.begin(), rest.end());
    unscrambleSufBody(body, table);
    // Each byte is XORed with a table byte, the 512-byte block index and its position in the
    // block, all low bytes. For example, i = 515 gives k = 1 and position = 3, so rest ^ table[3]
    // ^ 1 ^ 3.
    for (std::size_t i = 0; i < body.size(); ++i) {
        const std::size_t k = i / 512, position = i % 512;
        FUZZ_CHECK(body[i] ==
                   static_cast<BYTE>(rest[i] ^ table[position % 16] ^ (k & 0xFF) ^ (position & 0xFF)));
    }
    // Each term is a plain XOR, so a second pass must restore the input.
    unscrambleSufBody(body, table);
    FUZZ_CHECK(std::equal(body.begin(), body.end(), rest.begin(), rest.end()));

    // The setting: 32 hexadecimal digits, white space around them allowed.
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = parseSufScrambleTable(text);
    const QByteArray digits = text.trimmed().toLatin1();
    // Valid only when the trimmed text is exactly 32 digits, in either case.
    bool valid = digits.size() == 32 && text.trimmed().size() == 32;
    for (qsizetype i = 0; valid && i < digits.size(); ++i)
        valid = hexValue(digits[i]) >= 0;
    FUZZ_CHECK(parsed.has_value() == valid);
    if (parsed) {
        for (std::size_t i = 0; i < parsed->size(); ++i)
            FUZZ_CHECK((*parsed)[i] == (hexValue(digits[2 * i]) << 4 | hexValue(digits[2 * i + 1])));
    }
    return 0;
}
