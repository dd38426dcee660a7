#include "platform/single_instance.h"

#include "platform/clock.h"
#include "platform/command_ids.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

namespace platform {
namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kRequestTimeoutMs = 2000;
constexpr qsizetype kLongestRequest = 16;

bool peerIsThisUser(const QLocalSocket& socket) {
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0)
        return false;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    return credentials.uid == getuid();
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
    if (m_server != nullptr)
        m_server->close();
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
    if (m_lock)
        return m_lock->isLocked();
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process is gone counts as stale, never one that is merely old.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

bool SingleInstance::listen() {
    if (m_folder.isEmpty() || !m_lock || !m_lock->isLocked())
        return false;
    if (isListening())
        return true;
    // We hold the lock, so a socket left behind belongs to a copy that has ended.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (!m_server->listen(socketPath())) {
        qWarning().noquote() << "Cannot listen on" << socketPath() << m_server->errorString();
        return false;
    }
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that says nothing is dropped after a while.
        QTimer::singleShot(Clock::scaledMs(kRequestTimeoutMs), socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray received = socket->peek(kLongestRequest + 1);
            const qsizetype end = received.indexOf('\n');
            if (end < 0 && received.size() <= kLongestRequest)
                return;
            const bool show = end >= 0 && received.left(end + 1) == showRequest();
            socket->abort();
            if (show)
                emit showRequested();
        });
    }
}

bool SingleInstance::sendShowRequest() const {
    if (m_folder.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(Clock::scaledMs(kConnectTimeoutMs)))
        return false;
    socket.write(showRequest());
    const bool written = socket.waitForBytesWritten(Clock::scaledMs(kConnectTimeoutMs));
    socket.disconnectFromServer();
    return written;
}

} // namespace platform
