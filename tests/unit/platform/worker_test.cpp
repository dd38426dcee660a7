#include "platform/worker.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <QCoreApplication>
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
    EXPECT_EQ(worker.threadsMade(), 1);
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

// A sent call has run on the receiver's thread before the job goes on.
TEST(Worker, ASentCallHasRunWhenSendReturns) {
    platform::WorkerGuard guard;
    QObject receiver;
    platform::Worker worker(&receiver);
    std::vector<int> seen; // written on the receiver's thread only
    std::vector<std::size_t> seenWhenSent;
    std::vector<bool> results;
    std::atomic<bool> done{false};
    ASSERT_TRUE(worker.start(guard, [&](platform::Worker& self) {
        for (int i = 1; i <= 3; ++i) {
            results.push_back(self.send([&seen, i] { seen.push_back(i); }));
            seenWhenSent.push_back(seen.size()); // the receiver's thread waits: no race
        }
        done = true;
    }));
    QTRY_VERIFY(done.load());
    worker.join();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(seenWhenSent, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
}

// The owner cancels and joins without handling events while its job sends: neither waits
// for the other, and the call dropped with its receiver leaves no sender waiting either.
TEST(Worker, ASenderIsWokenByCancelAndByItsReceiverGoing) {
    for (const bool receiverGoes : {false, true}) {
        SCOPED_TRACE(receiverGoes ? "receiver goes" : "cancelled");
        platform::WorkerGuard guard;
        auto receiver = std::make_unique<QObject>();
        platform::Worker worker(receiver.get());
        std::atomic<bool> sending{false};
        std::atomic<int> result{-1};
        bool ran = false;
        ASSERT_TRUE(worker.start(guard, [&](platform::Worker& self) {
            sending = true;
            result = self.send([&ran] { ran = true; }) ? 1 : 0;
        }));
        while (!sending.load())
            QThread::msleep(1);
        if (receiverGoes) {
            receiver.reset();
            // The call is dropped whenever it is posted, before or after the receiver went.
            while (worker.running()) {
                QCoreApplication::processEvents();
                QThread::msleep(1);
            }
        } else {
            worker.cancel();
        }
        worker.join();
        EXPECT_EQ(result.load(), 0);
        QCoreApplication::processEvents();
        // A receiver that lives may still take a call posted before the cancel; a cancel that
        // comes first posts none.
        if (receiverGoes) {
            EXPECT_FALSE(ran);
        }
    }
}

// A job run again and again, as a poll does, makes its thread once.
TEST(Worker, JobsOneAfterAnotherShareOneThread) {
    platform::WorkerGuard guard;
    QObject receiver;
    platform::Worker worker(&receiver);
    std::set<std::thread::id> threads;
    for (int run = 0; run < 5; ++run) {
        ASSERT_TRUE(
            worker.start(guard, [&](platform::Worker&) { threads.insert(std::this_thread::get_id()); }));
        worker.join();
        EXPECT_FALSE(worker.running());
        EXPECT_FALSE(guard.isRunning());
    }
    EXPECT_EQ(threads.size(), 1U);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0U);
    EXPECT_EQ(worker.threadsMade(), 1);
    EXPECT_TRUE(worker.holdsThread());
}

// What one job left behind does not reach the next on the same thread: its cancel, its
// finishing call, its worker as the current one.
TEST(Worker, ANewJobStartsClean) {
    platform::WorkerGuard guard;
    QObject receiver;
    platform::Worker worker(&receiver);
    int finished = 0;
    ASSERT_TRUE(worker.start(guard, [&](platform::Worker& self) {
        while (!self.cancelled())
            QThread::msleep(1);
        self.finish([&] { ++finished; });
    }));
    worker.cancel();
    worker.join();
    QTRY_COMPARE(finished, 1);

    bool cancelledSeen = true;
    const platform::Worker* currentSeen = nullptr;
    ASSERT_TRUE(worker.start(guard, [&](platform::Worker& self) {
        cancelledSeen = self.cancelled();
        currentSeen = platform::Worker::current();
    }));
    worker.join();
    QTest::qWait(20);
    EXPECT_FALSE(cancelledSeen);
    EXPECT_EQ(currentSeen, &worker);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(platform::Worker::current(), nullptr);
    EXPECT_EQ(worker.threadsMade(), 1);
}

// A thread left without work ends by itself; the next job makes a new one.
TEST(Worker, AnIdleThreadEndsAndTheNextJobMakesAnother) {
    platform::WorkerGuard guard;
    QObject receiver;
    platform::Worker worker(&receiver, std::chrono::milliseconds(1));
    ASSERT_TRUE(worker.start(guard, [](platform::Worker&) {}));
    worker.join();
    QTRY_VERIFY(!worker.holdsThread());
    bool ran = false;
    ASSERT_TRUE(worker.start(guard, [&](platform::Worker&) { ran = true; }));
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(worker.threadsMade(), 2);
}

// Put away (a page sent to the tray), a worker gives back a thread that only waits, and the
// next job makes a new one.
TEST(Worker, AnIdleThreadIsEndedOnRequestAndTheNextJobMakesAnother) {
    platform::WorkerGuard guard;
    QObject receiver;
    platform::Worker worker(&receiver);
    worker.endThreadIfIdle(); // no thread yet: nothing to end
    EXPECT_EQ(worker.threadsMade(), 0);
    ASSERT_TRUE(worker.start(guard, [](platform::Worker&) {}));
    worker.join();
    ASSERT_TRUE(worker.holdsThread());
    worker.endThreadIfIdle();
    EXPECT_FALSE(worker.holdsThread());
    worker.endThreadIfIdle(); // twice is harmless
    bool ran = false;
    ASSERT_TRUE(worker.start(guard, [&](platform::Worker&) { ran = true; }));
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(worker.threadsMade(), 2);
    EXPECT_TRUE(worker.holdsThread());
}

// A job that still runs is neither waited for nor stopped: it keeps its thread and ends as
// it would have.
TEST(Worker, ARunningJobKeepsItsThreadWhenIdleThreadsAreEnded) {
    platform::WorkerGuard guard;
    QObject receiver;
    platform::Worker worker(&receiver);
    std::atomic<bool> release{false};
    bool finished = false;
    ASSERT_TRUE(worker.start(guard, [&](platform::Worker& self) {
        while (!release.load())
            QThread::msleep(1);
        self.finish([&] { finished = !self.cancelled(); });
    }));
    worker.endThreadIfIdle(); // returns at once: the job waits for release
    EXPECT_TRUE(worker.running());
    EXPECT_TRUE(worker.holdsThread());
    release = true;
    QTRY_VERIFY(finished);
    EXPECT_EQ(worker.threadsMade(), 1);
}

// From the job's finishing call, the moment a page learns its job has ended: the thread may
// still be on its way back to waiting, and is ended all the same.
TEST(Worker, AThreadIsEndedFromItsJobsFinishingCall) {
    platform::WorkerGuard guard;
    QObject receiver;
    platform::Worker worker(&receiver);
    for (int run = 0; run < 20; ++run) {
        bool ended = false;
        ASSERT_TRUE(worker.start(guard, [&](platform::Worker& self) {
            self.finish([&] {
                worker.endThreadIfIdle();
                ended = !worker.holdsThread();
            });
        }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000)) << "run " << run;
    }
    EXPECT_EQ(worker.threadsMade(), 20);
}

// Many workers started and ended at once, each with a few jobs: every job runs once and
// every worker ends with its thread.
TEST(Worker, ManyWorkersEachRunTheirJobsAndEnd) {
    QObject receiver;
    std::atomic<int> runs{0};
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<platform::WorkerGuard>> guards;
        std::vector<std::unique_ptr<platform::Worker>> workers;
        for (int index = 0; index < 8; ++index) {
            guards.push_back(std::make_unique<platform::WorkerGuard>());
            workers.push_back(std::make_unique<platform::Worker>(&receiver));
        }
        for (int job = 0; job < 3; ++job) {
            for (std::size_t index = 0; index < workers.size(); ++index) {
                workers[index]->join();
                ASSERT_TRUE(workers[index]->start(*guards[index], [&](platform::Worker&) { ++runs; }));
            }
        }
        // Gone while their last jobs may still run.
    }
    EXPECT_EQ(runs.load(), 20 * 8 * 3);
}

} // namespace
