#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A file system of 64 KiB of its own (a tmpfs mounted over a temporary folder) that a test
// can fill up, to see what a save does on a full disk. Mounting needs the right to mount;
// where it is missing, mounted() is false and skipReason() says why.
class SmallFileSystem {
public:
    SmallFileSystem();
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& skipReason() const { return m_skipReason; }
    QString path(const QString& name) const;
    // Writes a filler file until the file system has no byte left, then gives back what it
    // takes to leave blocks blocks of the file system free.
    void fill(int blocks = 0);
    // What the file system has free, in bytes.
    qint64 freeBytes() const;

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_skipReason;
};

// A named pipe in a temporary folder: a reader that opens it as a file waits for a writer
// that never comes.
class Fifo {
public:
    explicit Fifo(const QString& name = QStringLiteral("pipe"));
    bool made() const { return m_made; }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_folder;
    QString m_path;
    bool m_made = false;
};

QByteArray fileBytes(const QString& path);

// Something that is no regular file, made at a path: what a reader must refuse at once.
struct OddFile {
    const char* name;
    std::function<bool(const QString& path)> make;
    unsigned kind; // the S_IFMT bits of what stays at the path
};
// A pipe (a reader that opens it waits for ever), a link to /dev/zero (it never ends) and a
// folder.
const std::vector<OddFile>& oddFiles();
// The S_IFMT bits of what is at path, through links; 0 when nothing is.
unsigned fileKindAt(const QString& path);

// While it lives, ends the whole test program with a message when it has lived longer than
// timeLimit, or when the program's resident memory has grown by more than memoryLimit bytes:
// a reader that blocks or swells cannot be called back, and the test would hang or be
// killed without a word.
class Bounds {
public:
    explicit Bounds(QString what, std::chrono::milliseconds timeLimit = std::chrono::seconds(20),
                    qint64 memoryLimit = qint64(64) << 20);
    ~Bounds();
    Bounds(const Bounds&) = delete;
    Bounds& operator=(const Bounds&) = delete;

private:
    std::atomic<bool> m_ended = false;
    std::thread m_watch;
};

// Runs job within Bounds.
void runBounded(const QString& what, const std::function<void()>& job,
                std::chrono::milliseconds timeLimit = std::chrono::seconds(20),
                qint64 memoryLimit = qint64(64) << 20);

} // namespace testsupport
