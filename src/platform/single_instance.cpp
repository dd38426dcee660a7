#include "platform/single_instance.h"

#include "platform/clock.h"
#include "platform/command_ids.h"
#include "platform/local_socket.h"
#include "platform/system_error.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

// Plain descriptors rather than Qt's local sockets and lock file: these need the network
// library, which every start would load and link for one short request, and the lock file's
// own format, which is synced to disk before the window can come up. A lock taken with
// flock() goes with the process however it ends, so nothing stale is ever left to judge.

namespace platform {
namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kRequestTimeoutMs = 2000;
constexpr qsizetype kLongestRequest = 16;

bool peerIsThisUser(int descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    return credentials.uid == getuid();
}

// False when the path does not fit a socket address.
bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray encoded = QFile::encodeName(path);
    return !encoded.isEmpty() && localSocketAddress(encoded, address);
}

// One connection from a later copy: read until its request is complete, then judged and closed.
class Peer : public QObject {
public:
    Peer(int descriptor, std::function<void()> onShow, QObject* parent)
        : QObject(parent), m_descriptor(descriptor), m_notifier(descriptor, QSocketNotifier::Read),
          m_onShow(std::move(onShow)) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { Read(); });
        // A peer that says nothing is dropped after a while.
        QTimer::singleShot(Clock::scaledMs(kRequestTimeoutMs), this, [this] { Close(); });
    }
    ~Peer() override { ::close(m_descriptor); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

private:
    void Read() {
        char buffer[kLongestRequest + 1];
        const qsizetype wanted = kLongestRequest + 1 - m_received.size();
        const ssize_t got = ::recv(m_descriptor, buffer, static_cast<std::size_t>(wanted), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0) {
            Close();
            return;
        }
        m_received.append(buffer, got);
        const qsizetype end = m_received.indexOf('\n');
        if (end < 0 && m_received.size() <= kLongestRequest)
            return;
        const bool show = end >= 0 && m_received.left(end + 1) == SingleInstance::showRequest();
        Close();
        if (show)
            m_onShow();
    }
    void Close() {
        m_notifier.setEnabled(false);
        deleteLater();
    }

    int m_descriptor;
    QSocketNotifier m_notifier;
    std::function<void()> m_onShow;
    QByteArray m_received;
};

QString lockBlocker(const QString& path, int error) {
    struct stat status {};
    QString what;
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            what = QStringLiteral("a folder");
        else if (S_ISLNK(status.st_mode))
            what = QStringLiteral("a symbolic link");
        else if (!S_ISREG(status.st_mode))
            what = QStringLiteral("something other than a file");
    }
    const QString shown = QDir::toNativeSeparators(path);
    if (what.isEmpty())
        return QStringLiteral(
                   "Tolvarn Control Center cannot start: its lock file \"%1\" cannot be opened (%2).")
            .arg(shown, systemErrorText(error));
    return QStringLiteral("Tolvarn Control Center cannot start: %1 is in the way of its lock file \"%2\". "
                          "Remove it and start the program again.")
        .arg(what, shown);
}

} // namespace

QString privateRuntimeFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    const QFileInfo info(folder);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!info.isDir() || info.ownerId() != getuid() || (info.permissions() & others) != 0) {
        qWarning().noquote() << "The runtime folder" << folder
                             << "is not private; another copy cannot be reached.";
        return {};
    }
    return folder;
}

SingleInstance::SingleInstance(const QString& name, QString folder, QObject* parent)
    : QObject(parent), m_name(name), m_folder(folder.isEmpty() ? privateRuntimeFolder() : std::move(folder)) {
}

SingleInstance::~SingleInstance() {
    stopListening();
    if (m_lock >= 0) {
        // Removed while still locked: a copy starting now either fails on the old file or
        // sees that the file it locked is no longer the one under the name, and tries again.
        ::unlink(QFile::encodeName(lockPath()).constData());
        ::close(m_lock);
    }
}

QString SingleInstance::socketPath() const {
    return QDir(m_folder).filePath(m_name + QStringLiteral(".socket"));
}

QString SingleInstance::lockPath() const {
    return QDir(m_folder).filePath(m_name + QStringLiteral(".lock"));
}

QByteArray SingleInstance::showRequest() {
    return QByteArray::number(ID_TRAY_SHOW) + '\n';
}

bool SingleInstance::tryBecomeFirst() {
    // Without a private folder there is nothing to share with another copy: run as first.
    if (m_folder.isEmpty())
        return true;
    if (m_lock >= 0)
        return true;
    m_blocker.clear();
    const QByteArray path = QFile::encodeName(lockPath());
    // A few rounds at most: each lost one means the first copy ended just then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0) {
            // The caller tells it: on the terminal and in a message box.
            m_blocker = lockBlocker(lockPath(), errno);
            return false;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            ::close(descriptor);
            return false;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(descriptor, &locked) == 0 && ::stat(path.constData(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            m_lock = descriptor;
            return true;
        }
        ::close(descriptor);
    }
    return false;
}

bool SingleInstance::listen() {
    if (m_folder.isEmpty() || m_lock < 0)
        return false;
    if (isListening())
        return true;
    sockaddr_un address;
    if (!socketAddress(socketPath(), address)) {
        qWarning().noquote() << "Cannot listen on" << socketPath() << "(the path is too long)";
        return false;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        const int error = errno;
        qWarning().noquote() << "Cannot listen on" << socketPath() << systemErrorText(error);
        return false;
    }
    // We hold the lock, so a socket left behind belongs to a copy that has ended (a folder
    // there stays, and is told).
    ::unlink(address.sun_path);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(descriptor, 8) != 0) {
        const int error = errno;
        const QString blocker = socketBlocker();
        if (!blocker.isEmpty())
            qWarning().noquote() << blocker;
        else
            qWarning().noquote() << "Cannot listen on" << socketPath() << systemErrorText(error);
        ::close(descriptor);
        return false;
    }
    m_listener = descriptor;
    m_notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    return true;
}

QString SingleInstance::socketBlocker() const {
    if (m_folder.isEmpty())
        return {};
    struct stat status {};
    if (::lstat(QFile::encodeName(socketPath()).constData(), &status) != 0 || S_ISSOCK(status.st_mode))
        return {};
    const QString what = S_ISDIR(status.st_mode)   ? QStringLiteral("a folder")
                         : S_ISLNK(status.st_mode) ? QStringLiteral("a symbolic link")
                                                   : QStringLiteral("something other than a socket");
    return QStringLiteral(
               "Tolvarn Control Center cannot reach its copy that runs already: %1 is in the way of "
               "its socket \"%2\". Remove it, then end the running copy and start the program again.")
        .arg(what, QDir::toNativeSeparators(socketPath()));
}

void SingleInstance::stopListening() {
    if (m_listener < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_listener);
    m_listener = -1;
    ::unlink(QFile::encodeName(socketPath()).constData());
}

void SingleInstance::acceptConnections() {
    for (;;) {
        const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!peerIsThisUser(peer)) {
            ::close(peer);
            continue;
        }
        new Peer(
            peer, [this] { emit showRequested(); }, this);
    }
}

bool SingleInstance::sendShowRequest() const {
    sockaddr_un address;
    if (m_folder.isEmpty() || !socketAddress(socketPath(), address))
        return false;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    // Connecting and sending wait no longer than this for a copy that does not take them.
    setSendTimeout(descriptor, std::chrono::milliseconds(Clock::scaledMs(kConnectTimeoutMs)));
    bool written = false;
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const QByteArray request = showRequest();
        written = ::send(descriptor, request.constData(), static_cast<std::size_t>(request.size()),
                         MSG_NOSIGNAL) == request.size();
    }
    ::close(descriptor);
    return written;
}

} // namespace platform
