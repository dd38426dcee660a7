#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include <QObject>
#include <QPointer>

namespace platform {

// One per kind of worker: held while a worker of that kind runs, so a second one of the
// same kind is refused instead of started.
class WorkerGuard {
public:
    bool tryAcquire() {
        bool expected = false;
        return m_running.compare_exchange_strong(expected, true);
    }
    void release() { m_running.store(false); }
    bool isRunning() const { return m_running.load(); }

private:
    std::atomic<bool> m_running{false};
};

// Runs one job off the user-interface thread. The job does I/O on data it owns and hands
// its results to the receiver with post(), which runs them on the receiver's thread and
// drops them when the receiver is gone. The owner of a Worker cancels and joins it before
// it goes away; the destructor does both.
class Worker {
public:
    explicit Worker(QObject* receiver);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts job on a new thread unless a worker of this kind (guard) already runs or
    // this worker still runs; the guard is released when the job returns.
    bool start(WorkerGuard& guard, std::function<void(Worker&)> job);

    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }
    bool running() const { return m_running.load(); }
    void join();

    // From the job: queues call for the receiver's thread.
    void post(std::function<void()> call) const;
    // From the job, as its last act: queues call to run once this worker has ended, so the
    // call may start the next job of the same kind.
    void finish(std::function<void()> call) { m_final = std::move(call); }

    // The worker whose job runs on the calling thread; null on any other thread.
    static const Worker* current();

private:
    QPointer<QObject> m_receiver;
    std::thread m_thread;
    std::function<void()> m_final;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_running{false};
};

// Runs job on a worker of the guard's kind and handles the calling thread's events until it
// has ended, so windows keep painting; owner receives the worker's end. Runs job right here
// when no worker of that kind can start.
void runOffThreadHandlingEvents(WorkerGuard& guard, QObject* owner, const std::function<void()>& job);

} // namespace platform
