// ".QXN" files: the first 938 bytes are the key map, refused when short or when the count
// is over 22; a map taken is saved and opened again as the same map.
#include "fuzz_input.h"
#include "keypads/keypad_reprogram_block.h"
#include "platform/byte_order.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const BYTE> bytes(data, size);
    const auto read = ParseRecordFile<KEYPAD_NUMPAD_RECORD_LAYOUT>(bytes, QStringLiteral("fuzz.QXN"));
    const bool longEnough = size >= KEYPAD_BLOCK_SIZE;
    const bool valid = longEnough && platform::getU16(bytes, KEYPAD_COUNT_OFFSET) <= KEYPAD_RECORD_COUNT_MAX;
    FUZZ_CHECK(static_cast<bool>(read) == valid);
    FUZZ_CHECK(read.message().isEmpty() == valid);
    FUZZ_CHECK((ProblemOf(read) == RecordFileProblem::WrongSize) == !longEnough);
    if (!read)
        return 0;
    const KeypadBlockImage image = read.value().encode();
    FUZZ_CHECK(std::equal(image.begin(), image.end(), data));

    QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("keys.QXN"));
    FUZZ_CHECK(static_cast<bool>(WriteRecordFile(path, read.value())));
    const auto again = ReadRecordFile<KEYPAD_NUMPAD_RECORD_LAYOUT>(path);
    FUZZ_CHECK(again && again.value() == read.value());
    return 0;
}
