#pragma once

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
    // Writes a filler file until the file system has no byte left.
    void fill();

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

} // namespace testsupport
