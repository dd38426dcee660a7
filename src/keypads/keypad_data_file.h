#pragma once

#include "keypads/keypad_reprogram_block.h"

#include <span>

#include <QString>

// Keypad data files (".QXN"): one key map as its 938 raw bytes, nothing before it. Either
// keypad opens the other's files; the magic is put right when the map is written to a
// keypad. A file is taken whole or not at all: the caller changes nothing when it is
// refused.

enum class KeypadFileProblem {
    None,
    CannotOpen,
    CannotRead,
    TooShort,       // fewer bytes than a key map (a longer file's extra bytes are ignored)
    TooManyRecords, // Count names more records than a key map holds
    CannotWrite,
};

struct KeypadFileRead {
    KeypadFileProblem problem = KeypadFileProblem::None;
    KeypadReprogramBlock block; // the key map read; meaningful only without a problem
    QString message;            // for the user when the file was refused

    explicit operator bool() const { return problem == KeypadFileProblem::None; }
};

struct KeypadFileWrite {
    KeypadFileProblem problem = KeypadFileProblem::None;
    QString message;

    explicit operator bool() const { return problem == KeypadFileProblem::None; }
};

// The key map in a file's bytes; only the first 938 are looked at.
KeypadFileRead parseKeypadDataFile(std::span<const BYTE> content, const QString& path = {});

KeypadFileRead readKeypadDataFile(const QString& path);

// Writes the block's 938 bytes through a temporary file that replaces path only when
// everything was written; a failure leaves any earlier file as it was.
KeypadFileWrite writeKeypadDataFile(const QString& path, const KeypadReprogramBlock& block);
