#include "platform/macro_name_codec.h"

#include "platform/language.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr char kMissingCharacter = '?';
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr std::size_t kMaxCharacterBytes = 4;

const char* iconvName(MacroNameCodePage codePage) {
    switch (codePage) {
    case MacroNameCodePage::Korean:
        return "CP949";
    case MacroNameCodePage::ChineseSimplified:
        return "CP936";
    case MacroNameCodePage::ChineseTraditional:
        return "CP950";
    case MacroNameCodePage::Western:
        break;
    }
    return "CP1252";
}

// UTF-32LE is spelled out so that the byte order never depends on the machine.
constexpr const char* kUnicode = "UTF-32LE";

// One conversion descriptor per call: iconv keeps state, so it is never shared between
// threads. Without the system's conversion modules only ASCII converts, which every one of
// these code pages shares.
class Converter {
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            iconv_close(m_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)); }

    // Converts all of input; false when any of it could not be converted.
    bool convert(std::span<const char> input, std::span<char> output, std::size_t& written) {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> in(input.begin(), input.end());
        char* inPointer = in.data();
        std::size_t inLeft = in.size();
        char* outPointer = output.data();
        std::size_t outLeft = output.size();
        const std::size_t result = iconv(m_handle, &inPointer, &inLeft, &outPointer, &outLeft);
        written = output.size() - outLeft;
        return result != static_cast<std::size_t>(-1) && inLeft == 0;
    }

    // Converts as much of input as it can; errno tells why it stopped.
    std::size_t convertPart(char*& input, std::size_t& inputLeft, char*& output, std::size_t& outputLeft) {
        return iconv(m_handle, &input, &inputLeft, &output, &outputLeft);
    }

private:
    iconv_t m_handle;
};

std::array<char, 4> utf32le(char32_t codePoint) {
    const auto value = static_cast<std::uint32_t>(codePoint);
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
            static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 24 & 0xFF)};
}

char32_t fromUtf32le(const char* bytes) {
    const auto byte = [bytes](int i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    return static_cast<char32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

// The bytes of each character of name in turn; a character the code page lacks is '?'.
template <typename Consumer>
void forEachEncodedCharacter(const QString& name, MacroNameCodePage codePage, Consumer consume) {
    Converter converter(iconvName(codePage), kUnicode);
    // Unpaired surrogates come out as U+FFFD, which none of the code pages has.
    for (const char32_t codePoint : name.toUcs4()) {
        std::array<char, kMaxCharacterBytes> bytes{};
        std::size_t length = 0;
        if (codePoint == 0) {
            // A zero byte would end the name early.
            bytes[0] = kMissingCharacter;
            length = 1;
        } else if (codePoint < 0x80) {
            bytes[0] = static_cast<char>(codePoint);
            length = 1;
        } else if (!converter.valid() || !converter.convert(utf32le(codePoint), bytes, length) ||
                   length == 0) {
            bytes[0] = kMissingCharacter;
            length = 1;
        }
        if (!consume(std::span<const char>(bytes.data(), length)))
            return;
    }
}

} // namespace

MacroNameCodePage macroNameCodePage(LANGID uiLanguage) {
    switch (PRIMARYLANGID(uiLanguage)) {
    case LANG_KOREAN:
        return MacroNameCodePage::Korean;
    case LANG_CHINESE:
        switch (SUBLANGID(uiLanguage)) {
        case 0x02: // China
        case 0x04: // Singapore
            return MacroNameCodePage::ChineseSimplified;
        default: // Taiwan, Hong Kong, Macao
            return MacroNameCodePage::ChineseTraditional;
        }
    default:
        return MacroNameCodePage::Western;
    }
}

MacroNameCodePage macroNameCodePage() {
    return macroNameCodePage(GetUiLangId());
}

MacroNameField encodeMacroName(const QString& name, MacroNameCodePage codePage) {
    MacroNameField field{};
    std::size_t used = 0;
    forEachEncodedCharacter(name, codePage, [&](std::span<const char> bytes) {
        if (used + bytes.size() > field.size())
            return false;
        for (const char byte : bytes)
            field[used++] = byte;
        return true;
    });
    return field;
}

std::size_t macroNameByteLength(const QString& name, MacroNameCodePage codePage) {
    std::size_t length = 0;
    forEachEncodedCharacter(name, codePage, [&](std::span<const char> bytes) {
        length += bytes.size();
        return true;
    });
    return length;
}

QString decodeMacroName(std::span<const char> field, MacroNameCodePage codePage) {
    std::size_t length = 0;
    while (length < field.size() && field[length] != 0)
        ++length;
    std::vector<char> input(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(length));

    std::u32string text;
    Converter converter(kUnicode, iconvName(codePage));
    if (!converter.valid()) {
        for (const char byte : input) {
            const auto value = static_cast<unsigned char>(byte);
            text.push_back(value < 0x80 ? value : kReplacementCharacter);
        }
        return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
    }

    char* in = input.data();
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        std::array<char, 4 * MACRO_NAME_BYTES> output{};
        char* out = output.data();
        std::size_t outLeft = output.size();
        const std::size_t result = converter.convertPart(in, inLeft, out, outLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        for (const char* character = output.data(); character < out; character += 4)
            text.push_back(fromUtf32le(character));
        if (error == EILSEQ) {
            // Not a character of the code page: show it and go on after its first byte.
            text.push_back(kReplacementCharacter);
            ++in;
            --inLeft;
        } else if (error == EINVAL) {
            // Half a character at the end.
            text.push_back(kReplacementCharacter);
            break;
        } else if (error != 0 && error != E2BIG) {
            text.push_back(kReplacementCharacter);
            break;
        }
    }
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

QString fitMacroName(const QString& name, MacroNameCodePage codePage) {
    if (macroNameByteLength(name, codePage) <= MACRO_NAME_BYTES)
        return name;
    const MacroNameField field = encodeMacroName(name, codePage);
    return decodeMacroName(field, codePage);
}

} // namespace platform
