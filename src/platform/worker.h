#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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

// Runs one job at a time off the user-interface thread. The job does I/O on data it owns
// and hands its results to the receiver with post(), which runs them on the receiver's
// thread and drops them when the receiver is gone. The owner of a Worker cancels and joins
// it before it goes away; the destructor does both.
//
// The worker keeps its thread between jobs, so that a job run again and again (a poll)
// makes no thread each time; a thread left without a job for kIdleEnd ends, and the next
// job makes a new one. The thread ends with the worker at the latest.
class Worker {
public:
    // How long a thread waits for its next job. Real time: how long a thread is kept is no
    // part of what the program does, so the test clock leaves it alone.
    static constexpr std::chrono::milliseconds kIdleEnd{10000};

    explicit Worker(QObject* receiver, std::chrono::milliseconds idleEnd = kIdleEnd);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts job on the worker's thread unless a worker of this kind (guard) already runs
    // or this worker still runs; the guard is released when the job returns.
    bool start(WorkerGuard& guard, std::function<void(Worker&)> job);

    // Also wakes a job that waits in send().
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }
    bool running() const { return m_running.load(); }
    // Waits until the job has ended and its finishing call is queued.
    void join();
    // Ends the thread now if it only waits for a job, so an owner that is put away (a page
    // sent to the tray) holds no thread; the next job makes a new one. From the thread that
    // starts the jobs.
    void endThreadIfIdle();

    // From the job: queues call for the receiver's thread.
    void post(std::function<void()> call) const;
    // From the job: runs call on the receiver's thread and waits until it has run, as a
    // message sent across threads would. It waits no longer once the worker is cancelled, or
    // once call is dropped (the receiver gone): an owner that cancels and then joins never
    // waits for a job that waits for it. True when call ran.
    bool send(std::function<void()> call) const;
    // From the job, as its last act: queues call to run once this worker has ended, so the
    // call may start the next job of the same kind.
    void finish(std::function<void()> call) { m_final = std::move(call); }

    // The worker whose job runs on the calling thread; null on any other thread.
    static const Worker* current();
    // Threads this worker has made so far, and whether it holds one now (running or idle).
    int threadsMade() const { return m_threadsMade.load(); }
    bool holdsThread() const;

private:
    void Serve();
    struct Sending;
    struct SendTicket;

    QPointer<QObject> m_receiver;
    const std::chrono::milliseconds m_idleEnd;
    std::function<void()> m_final;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_threadsMade{0};

    // Guards what follows; the thread waits on m_wake for a job, join() on m_idle.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::function<void(Worker&)> m_job;
    WorkerGuard* m_guard = nullptr;
    // From start() until the job has ended and its finishing call is queued.
    bool m_busy = false;
    // The thread is to end once it waits for a job (the worker goes, or endThreadIfIdle).
    bool m_ending = false;
    // The thread has left its loop (idle too long) and only needs joining.
    bool m_threadDone = false;
    std::thread m_thread;

    // What a send() in progress waits on, for cancel() to wake it.
    mutable std::mutex m_sendMutex;
    mutable std::shared_ptr<Sending> m_sending;
};

// Runs job on a worker of the guard's kind and handles the calling thread's events until it
// has ended, so windows keep painting; owner receives the worker's end. Runs job right here
// when no worker of that kind can start.
void runOffThreadHandlingEvents(WorkerGuard& guard, QObject* owner, const std::function<void()>& job);

} // namespace platform
