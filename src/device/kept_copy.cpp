/*
 * Builds kept-copy file names from a kind and a device's ids, and reads and writes those files
 * through the platform's regular-file and whole-file helpers. keepCopy compares the new bytes with
 * what is already kept before it writes, so an unchanged block costs one read and no write.
 */
#include "device/kept_copy.h"

#include "device/block_write_record.h"
#include "platform/hex_text.h"
#include "platform/safe_file.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcKeptCopy, "tolvarn.keptcopy")

} // namespace

QString keptCopyPath(const QString& dataFolder, const QString& kind, WORD vendorId, WORD productId) {
    // Each id becomes four upper-case hex digits; for example, vendor 0x1C6C is written as 1C6C.
    return QStringLiteral("%1/%2_%3_%4.bin")
        .arg(dataFolder, kind, platform::upperHex(vendorId, 4), platform::upperHex(productId, 4));
}

std::optional<QByteArray> readKeptCopy(const QString& path, qint64 maxSize) {
    platform::FileRead read = platform::readRegularFile(path, maxSize);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.bytes);
}

bool keepCopy(const QString& path, std::span<const BYTE> bytes) {
    const QByteArray wanted(reinterpret_cast<const char*>(bytes.data()),
                            static_cast<qsizetype>(bytes.size()));
    // Most reads find the block as it was kept: the file is then left as it is.
    if (const std::optional<QByteArray> kept = readKeptCopy(path, wanted.size()); kept && *kept == wanted)
        return true;
    // saveFileWhole reports a failure as a non-empty message; an empty one means the file now
    // holds the wanted bytes.
    const QString failed = platform::saveFileWhole(path, wanted);
    if (failed.isEmpty())
        return true;
    qCWarning(lcKeptCopy) << "a device block could not be kept in" << path << ":" << failed;
    // A failed keep is passed to TellUnsavedSafetyNet with the same message, in addition to the
    // log.
    TellUnsavedSafetyNet(failed);
    return false;
}
