#include "platform/worker.h"

#include <atomic>
#include <functional>
#include <memory>

#include <QObject>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(Worker, HandsItsResultToTheUserInterfaceThread) {
    platform::WorkerGuard guard;
    QObject receiver;
    platform::Worker worker(&receiver);
    QThread* resultThread = nullptr;
    int result = 0;
    ASSERT_TRUE(worker.start(guard, [&](platform::Worker& self) {
        int computed = 6 * 7; // made on the worker thread, handed over by value
        self.post([&, computed] {
            resultThread = QThread::currentThread();
            result = computed;
        });
    }));
    QTRY_COMPARE(result, 42);
    EXPECT_EQ(resultThread, receiver.thread());
    worker.join();
    EXPECT_FALSE(guard.isRunning());
}

TEST(Worker, OneOfAKindRunsAtATime) {
    platform::WorkerGuard guard;
    QObject receiver;
    std::atomic<bool> release{false};
    platform::Worker first(&receiver);
    platform::Worker second(&receiver);
    const auto wait = [&](platform::Worker&) {
        while (!release.load())
            QThread::msleep(1);
    };
    ASSERT_TRUE(first.start(guard, wait));
    EXPECT_FALSE(second.start(guard, wait));
    EXPECT_FALSE(first.start(guard, wait));
    release = true;
    first.join();
    EXPECT_FALSE(guard.isRunning());
    EXPECT_TRUE(second.start(guard, [](platform::Worker&) {}));
}

TEST(Worker, ItsLastResultMayStartTheNextJobOfTheKind) {
    platform::WorkerGuard guard;
    QObject receiver;
    platform::Worker worker(&receiver);
    int runs = 0;
    std::function<void(platform::Worker&)> job = [&](platform::Worker& self) {
        // A slow end of the thread must not make the restart fail.
        self.finish([&] {
            if (++runs < 3) {
                EXPECT_TRUE(worker.start(guard, job));
            }
        });
        QThread::msleep(5);
    };
    ASSERT_TRUE(worker.start(guard, job));
    QTRY_COMPARE(runs, 3);
    worker.join();
    EXPECT_FALSE(guard.isRunning());
}

TEST(Worker, ResultsForAReceiverThatIsGoneAreDropped) {
    platform::WorkerGuard guard;
    auto receiver = std::make_unique<QObject>();
    std::atomic<bool> release{false};
    bool delivered = false;
    platform::Worker worker(receiver.get());
    ASSERT_TRUE(worker.start(guard, [&](platform::Worker& self) {
        while (!release.load())
            QThread::msleep(1);
        self.post([&delivered] { delivered = true; });
    }));
    receiver.reset();
    release = true;
    worker.join();
    QTest::qWait(20);
    EXPECT_FALSE(delivered);
}

TEST(Worker, ItsEndCancelsAndWaitsForTheJob) {
    platform::WorkerGuard guard;
    QObject receiver;
    std::atomic<bool> finished{false};
    {
        platform::Worker worker(&receiver);
        ASSERT_TRUE(worker.start(guard, [&](platform::Worker& self) {
            while (!self.cancelled())
                QThread::msleep(1);
            finished = true;
        }));
    }
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(guard.isRunning());
}

} // namespace
