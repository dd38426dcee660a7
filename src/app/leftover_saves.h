#pragma once

#include <ctime>

#include <QString>

// The temporary files of saves cut short (a kill between the write and the rename) in the
// settings files' folders, the data folder and the remembered macro file's folder. Other files
// saved as a person chose and the autostart entry are not looked for.

// Whether the program names a file of its own in the data folder so: the macro file, write
// records, kept blocks and kept copies.
bool IsOwnDataFileName(const QString& name);

// Removes, in those folders, the leftover files of the program's own files there that were
// last changed before start and that no save still holds. For the copy that holds the
// single-instance lock.
void RemoveLeftoverSaves(const timespec& start);
