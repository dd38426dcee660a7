/*
 * Test helpers for awkward file conditions. SmallFileSystem mounts a 64 KiB tmpfs over its own
 * temporary folder, fill exhausts it and then frees a chosen number of blocks, and freeBytes reads
 * what remains through statvfs. Fifo makes a named pipe in its own folder. Bounds starts a watcher
 * thread that checks resident memory and a deadline every millisecond and ends the process on a
 * breach until the destructor stops it. oddFiles lists makers of non-regular files with the S_IFMT
 * kind each leaves behind, which fileKindAt reads back.
 */
#include "support/odd_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include <QFile>

namespace testsupport {

SmallFileSystem::SmallFileSystem() {
    // Without a folder the object stays unmounted and says why.
    if (!m_folder.isValid()) {
        m_skipReason = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray where = QFile::encodeName(m_folder.path());
    // A mount failure, for example from missing rights, leaves m_mounted false with the errno text
    // as the skip reason.
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0) {
        m_skipReason = QStringLiteral("a tmpfs cannot be mounted here (%1); run as root to test a full disk")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
    // MNT_DETACH detaches the mount even while files on it are still open. This runs before the
    // members are destroyed, so the folder underneath is removed after it.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
}

QString SmallFileSystem::path(const QString& name) const {
    return m_folder.filePath(name);
}

void SmallFileSystem::fill(int blocks) {
    QFile filler(path(QStringLiteral("filler")));
    // If the filler cannot be opened, the file system is left as it is, with nothing reported.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(512, 'f');
    // Unbuffered, so each write reaches the file system and a short write shows that it is full.
    while (filler.write(block) == block.size()) {
    }
    // The last bytes that fit.
    while (filler.write(block.constData(), 1) == 1) {
    }
    // With blocks at 0 or below, the file system stays completely full.
    if (blocks <= 0)
        return;
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(path(QString())).constData(), &status) != 0)
        return;
    const qint64 blockSize = static_cast<qint64>(status.f_frsize);
    // The filler's last block is partly used: it goes first, then whole ones.
    const qint64 used = (filler.size() + blockSize - 1) / blockSize;
    filler.resize(std::max<qint64>(0, used - blocks) * blockSize);
}

qint64 SmallFileSystem::freeBytes() const {
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(path(QString())).constData(), &status) != 0)
        return -1;
    // Gives the bytes available to an unprivileged writer, or -1 when statvfs fails.
    return static_cast<qint64>(status.f_bavail) * static_cast<qint64>(status.f_frsize);
}

Fifo::Fifo(const QString& name) {
    m_path = m_folder.filePath(name);
    // False when the folder is invalid or mkfifo fails, for example on an existing path.
    m_made = m_folder.isValid() && ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
}

namespace {

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is resident pages. It is 0 when the file cannot be read.
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

Bounds::Bounds(QString what, std::chrono::milliseconds timeLimit, qint64 memoryLimit) {
    const qint64 before = residentBytes();
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    // The baseline memory and the deadline are taken before the thread starts, so both count from
    // construction.
    m_watch = std::thread([this, what = std::move(what), timeLimit, memoryLimit, before, deadline] {
        while (!m_ended) {
            const qint64 grown = residentBytes() - before;
            const char* fault = nullptr;
            if (grown > memoryLimit)
                fault = "took more memory than allowed";
            else if (std::chrono::steady_clock::now() > deadline)
                fault = "did not end in time";
            if (fault != nullptr) {
                std::fprintf(stderr, "FAILED: %s %s (%lld bytes more, %lld ms allowed)\n", qPrintable(what),
                             fault, static_cast<long long>(grown), static_cast<long long>(timeLimit.count()));
                std::fflush(stderr);
                // _Exit skips destructors and atexit handlers, so the process ends even while the
                // main thread is blocked. stderr is flushed first because _Exit does not flush
                // stdio.
                std::_Exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

Bounds::~Bounds() {
    // The watcher sees the flag within about a millisecond. join then waits for it, so no check
    // runs after this object is gone.
    m_ended = true;
    m_watch.join();
}

void runBounded(const QString& what, const std::function<void()>& job, std::chrono::milliseconds timeLimit,
                qint64 memoryLimit) {
    // The bounds live exactly as long as job runs.
    const Bounds bounds(what, timeLimit, memoryLimit);
    job();
}

const std::vector<OddFile>& oddFiles() {
    // The link's kind is S_IFCHR because fileKindAt follows links to /dev/zero itself.
    static const std::vector<OddFile> files = {
        {"pipe", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         S_IFIFO},
        {"link to /dev/zero",
         [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }, S_IFCHR},
        {"folder",
         [](const QString& path) { return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0; },
         S_IFDIR},
    };
    return files;
}

unsigned fileKindAt(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & S_IFMT;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace testsupport
