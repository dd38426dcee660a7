/*
 * Stores and loads the kept whole copy of a device block as a file named after the block's model
 * key and the unit's tag, reading and writing it through the kept-copy helpers.
 */
#include "device/kept_block.h"

#include "device/kept_copy.h"

#include <algorithm>

#include <QByteArray>

QString keptBlockPath(const QString& dataFolder, const DeviceUnit& unit, BlockPlace place) {
    return QStringLiteral("%1/KeptBlock_%2%3.bin")
        .arg(dataFolder, blockFileKey(unit.device, place), unitFileTag(unit.serialNumber));
}

std::optional<std::vector<BYTE>> loadKeptBlock(const QString& path, std::size_t size) {
    // A longer file is no kept block either: it reads as too large.
    const std::optional<QByteArray> read = readKeptCopy(path, static_cast<qint64>(size));
    // readKeptCopy reads at most size bytes, so only an exact length passes here; a 100-byte file
    // for a 512-byte block, for example, gives nothing.
    if (!read || static_cast<std::size_t>(read->size()) != size)
        return std::nullopt;
    std::vector<BYTE> bytes(size);
    std::transform(read->begin(), read->end(), bytes.begin(),
                   [](char byte) { return static_cast<BYTE>(byte); });
    return bytes;
}

bool saveKeptBlock(const QString& path, std::span<const BYTE> bytes) {
    return keepCopy(path, bytes);
}
