/*
 * Builds the address of a local socket from a path and sets a send time-out on a socket
 * descriptor.
 */
#include "platform/local_socket.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>

namespace platform {

bool localSocketAddress(const QByteArray& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused, so the zeroed address always keeps a terminating zero
    // byte after the copied path.
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

bool setSendTimeout(int fd, std::chrono::milliseconds timeout) {
    timeval value{};
    // For example, 1500 ms becomes 1 s and 500000 µs.
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) == 0;
}

} // namespace platform
