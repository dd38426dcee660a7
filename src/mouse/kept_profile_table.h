#pragma once

#include "mouse/profile_table.h"

#include <optional>

#include <QString>

// The profile table as last read whole from a model's mouse, kept in the data folder so that
// a table cut by a write that did not end (the program killed, the power lost) can be rebuilt
// at the next start, and the mouse's owner id is known when its own copy is gone.

// "<folder>/MouseProfileTable_1C6C_C804.bin" for the Harvex.
QString keptProfileTablePath(const QString& dataFolder, WORD vendorId, WORD productId);

// Only a regular file of exactly one table is taken; anything else is no kept table.
std::optional<ProfileTable> loadKeptProfileTable(const QString& path);

// Written through a temporary file and a rename; false, with the file as it was, when any
// step failed (a full disk included).
bool saveKeptProfileTable(const QString& path, const ProfileTable& table);

// The owner id that the boot loader reads at the table's end: the mouse's own word, or the
// kept table's when the mouse's is erased; nothing when neither names one.
std::optional<DeviceId> mouseOwnerId(DWORD ownerWord, const std::optional<DeviceId>& keptOwner);
