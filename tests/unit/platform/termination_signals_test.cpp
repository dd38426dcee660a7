/*
 * Checks that TerminationSignals takes SIGTERM, SIGINT and SIGHUP while it lives, and turns each
 * raised signal into its received signal through the event loop, in the order raised. On
 * destruction it must put back the handlers that were installed before it.
 */
#include "platform/termination_signals.h"

#include <array>
#include <csignal>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

// A known handler installed first, so the test can see that it is put back.
void previousHandler(int) {}

TEST(TerminationSignals, EachOneReachesTheEventLoopAndTheHandlersBeforeComeBack) {
    const std::array<int, 3> numbers = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction previous {};
    previous.sa_handler = previousHandler;
    sigemptyset(&previous.sa_mask);
    std::array<struct sigaction, 3> saved{};
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(::sigaction(numbers[i], &previous, &saved[i]), 0);
    {
        platform::TerminationSignals watcher;
        ASSERT_TRUE(watcher.isWatching());
        // One object at a time takes them.
        EXPECT_FALSE(platform::TerminationSignals().isWatching());

        std::vector<int> received;
        QObject::connect(&watcher, &platform::TerminationSignals::received,
                         [&received](int number) { received.push_back(number); });
        for (const int number : numbers)
            ::raise(number);
        // raise() runs the handler at once, but received is only emitted once events are
        // processed.
        EXPECT_TRUE(received.empty()); // nothing happens inside the handler
        const QDeadlineTimer deadline(10000);
        // Polls the event loop for up to ten seconds until all three signals arrive.
        while (received.size() < numbers.size() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(received, std::vector<int>(numbers.begin(), numbers.end()));
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        struct sigaction now {};
        ::sigaction(numbers[i], &saved[i], &now);
        EXPECT_EQ(now.sa_handler, &previousHandler) << numbers[i];
    }
}

} // namespace
