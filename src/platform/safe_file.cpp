#include "platform/safe_file.h"

#include "platform/system_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {
namespace {

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device");
    return QStringLiteral("it is no regular file");
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now: a close may report a failed write-back.
    int close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd);
    }

private:
    int m_fd;
};

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// What marks a save's temporary file: no person names a file so, and the clean-up removes
// nothing else.
constexpr char kTemporaryMarker[] = ".tolvarn-save-";
constexpr int kTemporaryAttempts = 8;

// Makes the save's temporary file for target and locks it until the save is done: a clean-up
// leaves a locked one alone and removes an unlocked one only under its own lock. -1 with errno
// set when it cannot.
int makeLockedTemporary(const QFileInfo& target, QByteArray& temporary) {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        temporary = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                      QLatin1String(kTemporaryMarker) + QStringLiteral("XXXXXX"));
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // A file system without locks: the save goes on unlocked, and a clean-up there
            // removes nothing.
            if (errno != EWOULDBLOCK)
                return fd;
            // A clean-up holds it in the moment before the lock, and removes it.
            ::close(fd);
            continue;
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0 || status.st_nlink > 0)
            return fd;
        // A clean-up removed it in the moment before the lock.
        ::close(fd);
    }
    errno = EBUSY;
    return -1;
}

bool changedBefore(const struct stat& status, const timespec& before) {
    const timespec& changed = status.st_mtim;
    return changed.tv_sec < before.tv_sec ||
           (changed.tv_sec == before.tv_sec && changed.tv_nsec < before.tv_nsec);
}

// Removes name in folder when it is a regular file of this user, last changed before before,
// that no save holds: under a lock of its own, and only while the name is still the file
// locked.
bool removeUnheldTemporary(int folder, const QByteArray& name, const timespec& before) {
    struct stat named {};
    if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::getuid() || !changedBefore(named, before))
        return false;
    // Never blocks nor follows a link, in case it was swapped since. For writing where it can:
    // some file systems (NFS) lock only files open for writing.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int opened = ::openat(folder, name.constData(), O_WRONLY | flags);
    if (opened < 0 && errno == EACCES)
        opened = ::openat(folder, name.constData(), O_RDONLY | flags);
    const Descriptor fd(opened);
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::getuid() || !changedBefore(status, before))
        return false;
    // A save under way holds its temporary file locked until its rename.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != status.st_dev || named.st_ino != status.st_ino)
        return false;
    return ::unlinkat(folder, name.constData(), 0) == 0;
}

FileRead notRegular(mode_t mode) {
    FileRead read;
    read.status = FileReadStatus::NotRegular;
    read.error = kindOf(mode);
    return read;
}

} // namespace

bool writeAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (written == 0) {
            error = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

QString saveFileWhole(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            target = resolved;
    }
    const QByteArray targetName = QFile::encodeName(target);
    struct stat earlier {};
    const bool exists = ::stat(targetName.constData(), &earlier) == 0;
    if (exists && !S_ISREG(earlier.st_mode))
        return kindOf(earlier.st_mode);
    // The file's own bits decide, not the right to write it (which root always has): a file
    // the user made read-only stays as it is.
    if (exists && (earlier.st_mode & S_IWUSR) == 0)
        return QStringLiteral("it is write-protected");

    const QFileInfo targetInfo(target);
    QByteArray temporary;
    Descriptor fd(makeLockedTemporary(targetInfo, temporary));
    if (fd.get() < 0)
        return systemErrorText(errno);
    int error = 0;
    const auto fail = [&](int why) {
        ::unlink(temporary.constData());
        return systemErrorText(why);
    };
    // The lock lasts while any descriptor of the open file does: this one holds it past the
    // close that reports the write-back, until the rename is done.
    const Descriptor held(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (held.get() < 0)
        return fail(errno);
    const mode_t mode = ownerOnly ? (S_IRUSR | S_IWUSR)
                        : exists  ? (earlier.st_mode & 07777)
                                  : (0666 & ~currentUmask());
    if (::fchmod(fd.get(), mode) != 0)
        return fail(errno);
    if (!writeAll(fd.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()), error))
        return fail(error);
    // A full disk may show only here: the data must be on the disk before the rename.
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    if (fd.close() != 0)
        return fail(errno);
    if (::rename(temporary.constData(), targetName.constData()) != 0)
        return fail(errno);
    // The rename itself on the disk; a folder that cannot be synced changes nothing written.
    Descriptor folder(
        ::open(QFile::encodeName(targetInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return {};
}

QStringList removeLeftoverSaves(const QString& folder, const std::function<bool(const QString&)>& isOwnName,
                                const timespec& before) {
    static const QRegularExpression leftover(
        QStringLiteral("^\\.(.+)%1[A-Za-z0-9]{6}$")
            .arg(QRegularExpression::escape(QLatin1String(kTemporaryMarker))));
    QStringList removed;
    const Descriptor directory(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        return removed;
    const QStringList entries =
        QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = leftover.match(entry);
        if (match.hasMatch() && isOwnName(match.captured(1)) &&
            removeUnheldTemporary(directory.get(), QFile::encodeName(entry), before))
            removed.append(folder + QLatin1Char('/') + entry);
    }
    return removed;
}

FileRead readRegularFile(const QString& path, qint64 cap) {
    FileRead read;
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        read.status = errno == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed;
        read.error = systemErrorText(errno);
        return read;
    }
    if (!S_ISREG(status.st_mode))
        return notRegular(status.st_mode);
    // Non-blocking, in case it was swapped for a pipe or a device since.
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        read.error = systemErrorText(errno);
        return read;
    }
    if (::fstat(fd.get(), &status) != 0) {
        read.error = systemErrorText(errno);
        return read;
    }
    if (!S_ISREG(status.st_mode))
        return notRegular(status.st_mode);
    const qint64 limit = std::max<qint64>(cap, 0);
    QByteArray bytes(static_cast<qsizetype>(std::min<qint64>(status.st_size, limit) + 1), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // The file grew since fstat: on up to one byte past the cap.
            if (bytes.size() > limit)
                break;
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(limit + 1, 2 * bytes.size() + 4096)));
        }
        const ssize_t count =
            ::read(fd.get(), bytes.data() + got, static_cast<std::size_t>(bytes.size() - got));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            read.error = systemErrorText(errno);
            return read;
        }
        if (count == 0)
            break;
        got += count;
    }
    bytes.truncate(got);
    if (got > limit) {
        bytes.truncate(static_cast<qsizetype>(limit));
        read.status = FileReadStatus::TooLarge;
        read.error = QStringLiteral("it is larger than %1 bytes").arg(limit);
        read.bytes = std::move(bytes);
        return read;
    }
    read.status = FileReadStatus::Read;
    read.bytes = std::move(bytes);
    return read;
}

} // namespace platform
