#pragma once

#include <cstddef>
#include <ctime>
#include <functional>

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

// Reading and writing the program's data files safely.
namespace platform {

// Writes bytes to path in place of its earlier contents, all or nothing: into a private
// temporary file in the same folder, "." + the file's name + ".tolvarn-save-" and six letters
// or digits, locked (flock) until it is renamed, flushed and synced to the disk, then renamed
// over path. Any failure (a write, a short write, a full disk at write, flush, sync or close)
// removes the temporary file and keeps the earlier file whole. ownerOnly: the file is made
// for its owner only, else it gets the earlier file's permissions (new: 0666 less umask).
// A symbolic link at path is written through to its target. A file without its owner's
// write bit is write-protected and is not replaced. Returns why it failed; empty on success.
QString saveFileWhole(const QString& path, const QByteArray& bytes, bool ownerOnly = false);

// Removes what saves cut short (a kill between the temporary file and its rename) left in
// folder: the temporary files of saveFileWhole for a name that isOwnName takes, regular files
// of this user, last changed before before and not locked by a save still under way. Files
// named otherwise are a person's and stay. Returns the paths removed.
QStringList removeLeftoverSaves(const QString& folder, const std::function<bool(const QString&)>& isOwnName,
                                const timespec& before);

// Writes all size bytes to fd, going on after interruptions and short writes. False with
// error set (a write that takes nothing is a full disk) when it cannot.
bool writeAll(int fd, const char* data, std::size_t size, int& error);

enum class FileReadStatus {
    Read,
    Missing,    // no such file
    NotRegular, // a folder, a device, a pipe or a socket: not opened, or closed unread
    TooLarge,   // longer than the cap: bytes holds the first cap bytes
    Failed,     // cannot be opened or read
};

struct FileRead {
    FileReadStatus status = FileReadStatus::Failed;
    QByteArray bytes;
    QString error; // why, for a message; empty when read

    bool ok() const { return status == FileReadStatus::Read; }
};

// Reads a regular file (a symbolic link to one is fine) of at most cap bytes without ever
// blocking: anything else is refused before a byte is read.
FileRead readRegularFile(const QString& path, qint64 cap);

} // namespace platform
