// ".mac" files: a file is taken only when its counts fit its bytes exactly, and what is
// taken is written and read again as the same macros (names longer than the field cut).
// Merging a file keeps every other macro at its index.
#include "fuzz_input.h"
#include "macros/macro_file.h"
#include "platform/byte_order.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

bool fitsExactly(std::span<const BYTE> bytes) {
    if (bytes.size() < MACRO_FILE_COUNT_SIZE)
        return false;
    const auto count = static_cast<std::int32_t>(platform::getU32(bytes, 0));
    if (count < 0)
        return false;
    std::size_t position = MACRO_FILE_COUNT_SIZE;
    for (std::int32_t i = 0; i < count; ++i) {
        if (bytes.size() - position < MACRO_RECORD_HEAD_SIZE)
            return false;
        const auto events =
            static_cast<std::int32_t>(platform::getU32(bytes, position + MACRO_RECORD_EVENT_COUNT_OFFSET));
        position += MACRO_RECORD_HEAD_SIZE;
        if (events < 0 || (bytes.size() - position) / 16 < static_cast<std::size_t>(events))
            return false;
        position += 16 * static_cast<std::size_t>(events);
    }
    return position == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const BYTE> bytes(data, size);
    const DecodedMacroFile decoded = DecodeMacroFile(bytes);
    FUZZ_CHECK(decoded.ok() == fitsExactly(bytes));
    FUZZ_CHECK(decoded.ok() == decoded.message().isEmpty());
    if (!decoded.ok())
        return 0;
    FUZZ_CHECK(decoded->size() == platform::getU32(bytes, 0));

    const QByteArray encoded = EncodeMacroFile(decoded.value());
    const DecodedMacroFile again = DecodeMacroFile(std::span<const BYTE>(
        reinterpret_cast<const BYTE*>(encoded.constData()), static_cast<std::size_t>(encoded.size())));
    FUZZ_CHECK(again.ok() && again->size() == decoded->size());
    for (std::size_t i = 0; i < again->size(); ++i) {
        const CMacro& first = decoded.value()[i];
        const CMacro& second = again.value()[i];
        FUZZ_CHECK(second.events == first.events && second.options == first.options &&
                   second.repeat == first.repeat);
        FUZZ_CHECK(second.name.size() <= static_cast<qsizetype>(MACRO_NAME_UNITS_WRITTEN_MAX));
        FUZZ_CHECK(first.name.startsWith(second.name));
        FUZZ_CHECK(first.name.size() > static_cast<qsizetype>(MACRO_NAME_UNITS_WRITTEN_MAX) ||
                   second.name == first.name);
    }
    FUZZ_CHECK(EncodeMacroFile(again.value()) == encoded);

    // Merged into a list, the file's named macros replace their namesakes in place or come
    // after the list; the macros of other names stay where they were.
    QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("merge.mac"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(encoded) == encoded.size());
    }
    MacroList list(2);
    list[0].name = QStringLiteral("Macro 1");
    list[1].name = QStringLiteral("Macro 2");
    list[1].repeat = 5;
    const MacroList before = list;
    FUZZ_CHECK(MergeMacroFile(path, list).ok());
    FUZZ_CHECK(list.size() >= before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        FUZZ_CHECK(list[i].name == before[i].name);
        bool replaced = false;
        for (const CMacro& macro : again.value())
            replaced = replaced || (!macro.name.isEmpty() && macro.name == before[i].name);
        FUZZ_CHECK(replaced || list[i] == before[i]);
    }
    for (std::size_t i = before.size(); i < list.size(); ++i)
        FUZZ_CHECK(!list[i].name.isEmpty());
    return 0;
}
