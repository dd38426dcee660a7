// ".QXD" files: taken only whole and valid; a file taken is saved and opened again as the
// same block, byte for byte; any block saved opens again.
#include "fuzz_input.h"
#include "keyboards/split_data_file.h"

#include <cstring>

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const BYTE> bytes(data, size);
    const auto read = ParseRecordFile<SPLIT_RECORD_LAYOUT>(bytes, QStringLiteral("fuzz.QXD"));
    const bool rightSize = size == SPLIT_REPROGRAM_BLOCK_SIZE;
    const bool magic =
        rightSize && std::memcmp(data, SPLIT_REPROGRAM_MAGIC.data(), SPLIT_REPROGRAM_MAGIC.size()) == 0;
    // The count is the little-endian 16-bit word at countOffset; bytes 0x65 0x00 give 101, which
    // is checked against SPLIT_REMAP_RECORD_COUNT.
    const bool valid = magic && (data[SPLIT_RECORD_LAYOUT.countOffset()] |
                                 data[SPLIT_RECORD_LAYOUT.countOffset() + 1] << 8) <=
                                    static_cast<int>(SPLIT_REMAP_RECORD_COUNT);
    FUZZ_CHECK(read.ok() == valid);
    FUZZ_CHECK((ProblemOf(read) == RecordFileProblem::None) == valid);
    FUZZ_CHECK(read.message().isEmpty() == valid);
    // A size other than SPLIT_REPROGRAM_BLOCK_SIZE, and only that, is reported as WrongSize. A
    // right-sized file refused for its magic or count must report some other problem.
    FUZZ_CHECK(!rightSize == (ProblemOf(read) == RecordFileProblem::WrongSize));
    if (!rightSize)
        return 0;

    // Whatever a layer holds, the file written for it opens.
    const SplitReprogramBlock shown = SplitReprogramBlock::decode(bytes.first<SPLIT_REPROGRAM_BLOCK_SIZE>());
    const SplitReprogramImage fileImage = RecordFileImage(shown);
    const auto reopened = ParseRecordFile<SPLIT_RECORD_LAYOUT>(fileImage, QStringLiteral("fuzz.QXD"));
    FUZZ_CHECK(reopened.ok());
    // The record count taken from the reopened file must equal the one taken from the decoded
    // block.
    FUZZ_CHECK(AcceptedRecordCount(reopened.value()) == AcceptedRecordCount(shown));
    if (!read.ok())
        return 0;
    // A file that was taken must re-encode, by both paths, to exactly its input bytes.
    FUZZ_CHECK(fileImage == read.value().encode());
    FUZZ_CHECK(std::equal(fileImage.begin(), fileImage.end(), data));

    QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("layer.QXD"));
    FUZZ_CHECK(WriteRecordFile(path, read.value()).ok());
    const auto again = ReadRecordFile<SPLIT_RECORD_LAYOUT>(path);
    FUZZ_CHECK(again.ok() && again.value() == read.value());
    return 0;
}
