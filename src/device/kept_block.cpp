#include "device/kept_block.h"

#include "platform/safe_file.h"

#include <algorithm>

#include <QByteArray>

QString keptBlockPath(const QString& dataFolder, DeviceId device, BlockPlace place) {
    return QStringLiteral("%1/KeptBlock_%2.bin").arg(dataFolder, blockFileKey(device, place));
}

std::optional<std::vector<BYTE>> loadKeptBlock(const QString& path, std::size_t size) {
    // A longer file is no kept block either: it reads as too large.
    const platform::FileRead read = platform::readRegularFile(path, static_cast<qint64>(size));
    if (!read.ok() || static_cast<std::size_t>(read.bytes.size()) != size)
        return std::nullopt;
    std::vector<BYTE> bytes(size);
    std::transform(read.bytes.begin(), read.bytes.end(), bytes.begin(),
                   [](char byte) { return static_cast<BYTE>(byte); });
    return bytes;
}

bool saveKeptBlock(const QString& path, std::span<const BYTE> bytes) {
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return platform::saveFileWhole(path, data).isEmpty();
}
