#include "device/kept_copy.h"

#include "platform/safe_file.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcKeptCopy, "tolvarn.keptcopy")

QString hex4(WORD value) {
    return QString::number(value, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

} // namespace

QString keptCopyPath(const QString& dataFolder, const QString& kind, WORD vendorId, WORD productId) {
    return QStringLiteral("%1/%2_%3_%4.bin").arg(dataFolder, kind, hex4(vendorId), hex4(productId));
}

std::optional<QByteArray> readKeptCopy(const QString& path, qint64 maxSize) {
    platform::FileRead read = platform::readRegularFile(path, maxSize);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.bytes);
}

bool keepCopy(const QString& path, std::span<const BYTE> bytes) {
    const QString failed = platform::saveFileWhole(
        path, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    if (failed.isEmpty())
        return true;
    qCWarning(lcKeptCopy) << "a device block could not be kept in" << path << ":" << failed;
    return false;
}
