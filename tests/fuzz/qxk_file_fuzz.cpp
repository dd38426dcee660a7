// ".QXK" files: taken only whole and valid; a file taken is saved and opened again as the
// same block, byte for byte.
#include "fuzz_input.h"
#include "keyboards/qxk_file.h"

#include <cstring>

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const BYTE> bytes(data, size);
    const auto read = ParseRecordFile<FULL_RECORD_LAYOUT>(bytes, QStringLiteral("fuzz.QXK"));
    // Whole size, magic at the start, and a little-endian 16-bit count no higher than
    // FULL_REMAP_RECORD_COUNT; anything short of all three must be refused.
    const bool valid =
        size == FULL_REPROGRAM_BLOCK_SIZE &&
        std::memcmp(data, FULL_REPROGRAM_MAGIC.data(), FULL_REPROGRAM_MAGIC.size()) == 0 &&
        (data[FULL_RECORD_LAYOUT.countOffset()] | data[FULL_RECORD_LAYOUT.countOffset() + 1] << 8) <=
            static_cast<int>(FULL_REMAP_RECORD_COUNT);
    FUZZ_CHECK(read.ok() == valid);
    FUZZ_CHECK(read.message().isEmpty() == valid);
    if (!read.ok())
        return 0;
    const FullReprogramImage image = read.value().encode();
    // A file that was taken encodes back to every one of its input bytes.
    FUZZ_CHECK(std::equal(image.begin(), image.end(), data));

    QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("saved.QXK"));
    // The round trip goes through a real file, so writing and reading from disk are checked as
    // well as parsing in memory.
    FUZZ_CHECK(WriteRecordFile(path, read.value()).ok());
    const auto again = ReadRecordFile<FULL_RECORD_LAYOUT>(path);
    FUZZ_CHECK(again.ok() && again.value() == read.value());
    return 0;
}
