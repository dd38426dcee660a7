// Update information: every usable line keeps to the rules (a bare file name, lines in their
// scan order), Find answers with the first line of the product, and the version and device
// id fields agree with the C library's reading of them.
#include "device/firmware_update_info.h"
#include "device/firmware_update_target.h"
#include "fuzz_input.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// atoi without its undefined overflow: strtol, held to the int range.
BYTE referencePart(const std::string& text) {
    // strtol saturates at the long range on overflow. Clamping then keeps the int conversion
    // defined, and only the low 8 bits count. For example, "300" gives 44, and "-1" gives 255.
    long value = std::strtol(text.c_str(), nullptr, 10);
    value = std::clamp<long>(value, INT_MIN, INT_MAX);
    return static_cast<BYTE>(static_cast<unsigned>(static_cast<int>(value)) & 0xFF);
}

// Only text of bytes 1 to 0x7E is checked against the C library, and other text only for whether a
// version exists.
bool plainAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7F; });
}

void checkVersion(const std::string& field) {
    const auto version =
        parseInfoVersion(QString::fromLatin1(field.data(), static_cast<qsizetype>(field.size())));
    const std::size_t firstDot = field.find('.');
    // A version exists exactly when the field has a dot.
    FUZZ_CHECK(version.has_value() == (firstDot != std::string::npos));
    if (!version || !plainAscii(field))
        return;
    const std::size_t secondDot = field.find('.', firstDot + 1);
    const std::string major = field.substr(0, firstDot);
    const std::string minor = field.substr(
        firstDot + 1, secondDot == std::string::npos ? std::string::npos : secondDot - firstDot - 1);
    const std::string patch = field.substr(field.rfind('.') + 1);
    FUZZ_CHECK(*version ==
               (DWORD{referencePart(major)} << 16 | DWORD{referencePart(minor)} << 8 | referencePart(patch)));
}

void checkDeviceId(const std::string& field) {
    const auto id =
        parseInfoDeviceId(QString::fromLatin1(field.data(), static_cast<qsizetype>(field.size())));
    if (!plainAscii(field))
        return;
    // Leading white space is the C library's set, as strtoul skips it.
    std::size_t i = field.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) {
        FUZZ_CHECK(!id);
        return;
    }
    if (field.compare(i, 2, "0x") == 0 || field.compare(i, 2, "0X") == 0)
        i += 2;
    // min turns the npos of an all-hex tail into the field's end.
    const std::size_t end = std::min(field.find_first_not_of("0123456789abcdefABCDEF", i), field.size());
    const std::string digits = field.substr(i, end - i);
    const std::size_t significant = digits.find_first_not_of('0');
    // At least one digit is needed, and at most 8 after leading zeros, so any count of zeros is
    // allowed. For example, "0000000000ff" fits, "123456789" does not, and a bare "0x" gives no
    // id.
    const bool fits =
        !digits.empty() && (significant == std::string::npos || digits.size() - significant <= 8);
    FUZZ_CHECK(id.has_value() == fits);
    if (id)
        FUZZ_CHECK(*id == std::strtoul(digits.c_str(), nullptr, 16));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const FirmwareUpdateInfo info = FirmwareUpdateInfo::Parse(contents);
    // Newlines plus one, so empty input counts as one line.
    const qsizetype lineCount = contents.count('\n') + 1;

    const auto& lines = info.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(isBareFileName(lines[i].fileName));
        FUZZ_CHECK(lines[i].lineNumber >= 1 && lines[i].lineNumber <= lineCount);
        const FirmwareInfoLine* found = info.Find(lines[i].productId());
        FUZZ_CHECK(found != nullptr && found->productId() == lines[i].productId());
        // Find must give the first line of that product, which lies at or before this one.
        FUZZ_CHECK(found <= &lines[i]);
    }
    for (const FirmwareInfoProblem& problem : info.Problems()) {
        FUZZ_CHECK(problem.lineNumber >= 1 && problem.lineNumber <= lineCount);
        FUZZ_CHECK(!problem.reason.isEmpty());
    }
    // Lines and problems together never outnumber the input's lines.
    FUZZ_CHECK(static_cast<qsizetype>(lines.size() + info.Problems().size()) <= lineCount);

    // The field rules on the whole input as one field.
    const std::string field(reinterpret_cast<const char*>(data), size);
    checkVersion(field);
    checkDeviceId(field);
    return 0;
}
