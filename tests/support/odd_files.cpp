#include "support/odd_files.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QFile>

namespace testsupport {

SmallFileSystem::SmallFileSystem() {
    if (!m_folder.isValid()) {
        m_skipReason = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray where = QFile::encodeName(m_folder.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0) {
        m_skipReason = QStringLiteral("a tmpfs cannot be mounted here (%1); run as root to test a full disk")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
}

QString SmallFileSystem::path(const QString& name) const {
    return m_folder.filePath(name);
}

void SmallFileSystem::fill() {
    QFile filler(path(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(512, 'f');
    while (filler.write(block) == block.size()) {
    }
    // The last bytes that fit.
    while (filler.write(block.constData(), 1) == 1) {
    }
}

Fifo::Fifo(const QString& name) {
    m_path = m_folder.filePath(name);
    m_made = m_folder.isValid() && ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace testsupport
