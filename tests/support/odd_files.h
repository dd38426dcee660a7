#pragma once

#include <chrono>
#include <functional>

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

// Runs job on a thread of its own and ends the whole test program with a message (a reader
// that blocks cannot be called back) when it has not returned within timeLimit, or when the
// program's resident memory grows by more than memoryLimit bytes while it runs.
void runBounded(const QString& what, const std::function<void()>& job,
                std::chrono::milliseconds timeLimit = std::chrono::seconds(20),
                qint64 memoryLimit = qint64(64) << 20);

} // namespace testsupport
