#pragma once

#include "platform/win_types.h"

#include <optional>
#include <span>

#include <QByteArray>
#include <QString>

// The last whole state of a device's flash block (what the program last read whole from it
// or wrote whole to it), kept in the data folder, one file per block kind and device, so that
// a block that a cut write left can be rebuilt, also after a restart.

// "<folder>/<kind>_1C6C_C804.bin" for kind on the device 1C6C:C804.
QString keptCopyPath(const QString& dataFolder, const QString& kind, WORD vendorId, WORD productId);

// The kept bytes: only a regular file of at most maxSize bytes is read (a pipe or a device in
// its place could block or never end); anything else is no kept copy.
std::optional<QByteArray> readKeptCopy(const QString& path, qint64 maxSize);

// Written whole or not at all (the earlier copy stays), and not at all when the file holds
// bytes already; false, logged, when it failed.
bool keepCopy(const QString& path, std::span<const BYTE> bytes);
