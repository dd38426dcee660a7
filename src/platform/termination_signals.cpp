/*
 * Turns the three termination signals into a Qt signal through a self-pipe. The handler writes
 * each signal number as one byte into a non-blocking pipe, and a socket notifier on the read end
 * wakes the event loop. readPipe then drains the pipe and emits received once per byte. The global
 * write end lets the handler find the pipe and marks which object holds the signals.
 */
#include "platform/termination_signals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QtDebug>

namespace platform {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The only state the handler touches: lock-free, so safe in a signal handler.
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

std::array<struct sigaction, kSignals.size()> g_previous{};

// Saves and restores errno so the interrupted code never sees a value that write changed.
void onSignal(int number) {
    const int savedErrno = errno;
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        // A full pipe already holds a request to end; nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // A second object finds the write end already set and stays inactive; m_notifier stays null,
    // so isWatching reports false.
    if (g_writeFd.load() >= 0) {
        qWarning() << "The termination signals are taken already.";
        return;
    }
    int fds[2] = {-1, -1};
    // Non-blocking keeps the handler's write from hanging on a full pipe and lets readPipe stop
    // once the pipe is empty. Close-on-exec keeps both ends out of child processes.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "No pipe for the termination signals:" << qt_error_string(errno);
        return;
    }
    m_readFd = fds[0];
    m_writeFd = fds[1];
    // Published before the handlers are installed, so a signal that arrives right after sigaction
    // finds the pipe.
    g_writeFd.store(m_writeFd);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts back the default action after the first delivery, which is why a second
    // signal of the same kind ends the process at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);

    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals() {
    if (m_notifier == nullptr)
        return;
    // The old handlers come back before the write end is cleared and the pipe closed.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeFd.store(-1);
    delete m_notifier;
    ::close(m_readFd);
    ::close(m_writeFd);
}

void TerminationSignals::readPipe() {
    unsigned char numbers[16];
    for (;;) {
        // Reads until the pipe is empty: a failed read other than EINTR, or end of input, gives
        // got <= 0 and returns.
        const ssize_t got = ::read(m_readFd, numbers, sizeof numbers);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i)
            emit received(numbers[i]);
    }
}

} // namespace platform
