/*
 * Reads and writes key-map files. readKeypadDataFile reads at most one block's worth of bytes.
 * parseKeypadDataFile checks the length and record count around decoding, and writeKeypadDataFile
 * encodes a block and saves it whole. Every failure comes back as a problem code plus a user
 * message naming the path with native separators; success carries None and an empty message.
 */
#include "keypads/keypad_data_file.h"

#include "platform/safe_file.h"

#include <utility>

#include <QDir>

namespace {

// Paths in messages use the platform's own separators.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The block is left default-constructed; callers must not use it when problem is set.
KeypadFileRead refused(KeypadFileProblem problem, QString message) {
    KeypadFileRead result;
    result.problem = problem;
    result.message = std::move(message);
    return result;
}

} // namespace

KeypadFileRead parseKeypadDataFile(std::span<const BYTE> content, const QString& path) {
    // Checked before decoding, because first<KEYPAD_BLOCK_SIZE>() needs at least that many bytes.
    if (content.size() < KEYPAD_BLOCK_SIZE) {
        return refused(KeypadFileProblem::TooShort,
                       QStringLiteral("The file %1 is not a key map: it holds %2 bytes, a key map needs %3. "
                                      "Nothing was changed.")
                           .arg(shown(path))
                           .arg(content.size())
                           .arg(KEYPAD_BLOCK_SIZE));
    }
    KeypadFileRead result;
    result.block = KeypadReprogramBlock::decode(content.first<KEYPAD_BLOCK_SIZE>());
    // The record count can only be judged after decoding, so a full-length file can still be
    // refused here.
    if (!hasValidCount(result.block)) {
        return refused(
            KeypadFileProblem::TooManyRecords,
            QStringLiteral("The file %1 is not a valid key map: it claims %2 records, a key map holds "
                           "at most %3. Nothing was changed.")
                .arg(shown(path))
                .arg(result.block.Count)
                .arg(KEYPAD_RECORD_COUNT_MAX));
    }
    return result;
}

KeypadFileRead readKeypadDataFile(const QString& path) {
    // A longer file is read no further than a key map reaches.
    const platform::FileRead read = platform::readRegularFile(path, static_cast<qint64>(KEYPAD_BLOCK_SIZE));
    // TooLarge is not a refusal, because the read was capped at one block. The bytes that came
    // back still go through parseKeypadDataFile, which refuses anything shorter than a block.
    if (!read.ok() && read.status != platform::FileReadStatus::TooLarge) {
        return refused(KeypadFileProblem::CannotOpen,
                       QStringLiteral("The file %1 cannot be opened: %2").arg(shown(path), read.error));
    }
    const QByteArray& content = read.bytes;
    const auto* bytes = reinterpret_cast<const BYTE*>(content.constData());
    return parseKeypadDataFile(std::span<const BYTE>(bytes, static_cast<std::size_t>(content.size())), path);
}

// An empty reason from saveFileWhole means success and yields a default result with problem None.
KeypadFileWrite writeKeypadDataFile(const QString& path, const KeypadReprogramBlock& block) {
    const KeypadBlockImage image = block.encode();
    const QString reason = platform::saveFileWhole(
        path, QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size())));
    if (reason.isEmpty())
        return {};
    return {KeypadFileProblem::CannotWrite,
            QStringLiteral("The key map could not be saved in %1: %2. The file keeps its earlier contents.")
                .arg(shown(path), reason)};
}
