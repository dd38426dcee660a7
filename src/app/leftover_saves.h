#pragma once

#include <ctime>

#include <QString>

// The hidden temporary files of saves cut short (a kill between the write and the rename) in
// the settings files' folders and the data folder. Macro files and the autostart entry, saved
// elsewhere the same way, are not looked for.

// Whether the program names a file of its own in the data folder so: write records, kept
// blocks and kept copies.
bool IsOwnDataFileName(const QString& name);

// Removes, in those folders, the leftover files of the program's own files there that were
// last changed before start. For the copy that holds the single-instance lock: no other copy
// saves meanwhile.
void RemoveLeftoverSaves(const timespec& start);
