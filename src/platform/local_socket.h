#pragma once

#include <chrono>
#include <sys/un.h>

#include <QByteArray>

// Small pieces shared by the program's local (AF_UNIX) sockets.
namespace platform {

// Sets address to the local socket at path (file-name bytes). False when path does not fit.
bool localSocketAddress(const QByteArray& path, sockaddr_un& address);

// How long a send, and a connect that waits for room, may block on fd; 0: no time-out.
bool setSendTimeout(int fd, std::chrono::milliseconds timeout);

} // namespace platform
