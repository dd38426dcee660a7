#pragma once

#include "device/block_write_record.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <QString>

// The last whole state of a device's block (read whole from it or written whole to it), kept
// in the data folder, so that a block a cut write left damaged can be rebuilt also after a
// replug or a restart.

// "<folder>/KeptBlock_1C6C_0402_01_0000C000.bin", with the unit's tag for a unit with a
// serial number (unitFileTag).
QString keptBlockPath(const QString& dataFolder, const DeviceUnit& unit, BlockPlace place);

// Only a regular file of exactly size bytes is taken; anything else is no kept block.
std::optional<std::vector<BYTE>> loadKeptBlock(const QString& path, std::size_t size);

// Written whole or not at all (safe_file.h); false, with the file as it was, when any step
// failed (a full disk included).
bool saveKeptBlock(const QString& path, std::span<const BYTE> bytes);
