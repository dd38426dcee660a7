#include "platform/worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

namespace platform {
namespace {

thread_local const Worker* t_currentWorker = nullptr;

} // namespace

struct Worker::Sending {
    std::mutex mutex;
    std::condition_variable settled;
    bool ran = false;
    bool over = false; // the call ran, or will never run
};

// Held only by the queued call: when the call is gone, run or dropped, the sender wakes.
struct Worker::SendTicket {
    explicit SendTicket(std::shared_ptr<Sending> state) : state(std::move(state)) {}
    ~SendTicket() {
        const std::lock_guard lock(state->mutex);
        state->over = true;
        state->settled.notify_all();
    }
    SendTicket(const SendTicket&) = delete;
    SendTicket& operator=(const SendTicket&) = delete;
    std::shared_ptr<Sending> state;
};

const Worker* Worker::current() {
    return t_currentWorker;
}

Worker::Worker(QObject* receiver, std::chrono::milliseconds idleEnd)
    : m_receiver(receiver), m_idleEnd(idleEnd) {}

Worker::~Worker() {
    cancel();
    join();
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool Worker::start(WorkerGuard& guard, std::function<void(Worker&)> job) {
    if (m_running.load() || !guard.tryAcquire())
        return false;
    std::unique_lock lock(m_mutex);
    // The last job's thread may still be queueing its finishing call.
    m_idle.wait(lock, [this] { return !m_busy; });
    m_cancelled.store(false);
    m_final = nullptr;
    m_running.store(true);
    m_job = std::move(job);
    m_guard = &guard;
    m_busy = true;
    if (m_threadDone) {
        m_thread.join();
        m_threadDone = false;
    }
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { Serve(); });
        ++m_threadsMade;
    }
    lock.unlock();
    m_wake.notify_one();
    return true;
}

void Worker::Serve() {
    std::unique_lock lock(m_mutex);
    while (true) {
        const bool woken = m_wake.wait_for(lock, m_idleEnd, [this] { return m_job != nullptr || m_ending; });
        if (!woken || m_job == nullptr) {
            // Idle too long, or the worker goes: start() or the destructor joins the thread.
            m_threadDone = true;
            return;
        }
        std::function<void(Worker&)> job = std::move(m_job);
        m_job = nullptr;
        WorkerGuard* guard = m_guard;
        lock.unlock();

        t_currentWorker = this;
        job(*this);
        job = nullptr; // what the job holds goes on this thread, before the worker counts as done
        t_currentWorker = nullptr;
        std::function<void()> final = std::move(m_final);
        guard->release();
        m_running.store(false);
        if (final)
            post(std::move(final));

        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
}

bool Worker::holdsThread() const {
    const std::lock_guard lock(m_mutex);
    return m_thread.joinable() && !m_threadDone;
}

void Worker::join() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_busy; });
}

void Worker::endThreadIfIdle() {
    if (m_running.load())
        return;
    std::unique_lock lock(m_mutex);
    // A job that has returned may still be queueing its finishing call.
    m_idle.wait(lock, [this] { return !m_busy; });
    if (!m_thread.joinable())
        return;
    m_ending = true;
    // Taken out under the lock: holdsThread() may look at it from another thread.
    std::thread idle = std::move(m_thread);
    lock.unlock();
    m_wake.notify_one();
    idle.join();
    lock.lock();
    m_ending = false;
    m_threadDone = false;
}

void Worker::post(std::function<void()> call) const {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return;
    // The application object is the context, and the receiver is checked on arrival: the
    // receiver may be destroyed at any time on its own thread.
    QMetaObject::invokeMethod(
        application,
        [receiver = m_receiver, call = std::move(call)] {
            if (receiver)
                call();
        },
        Qt::QueuedConnection);
}

void Worker::cancel() {
    m_cancelled.store(true);
    const std::lock_guard lock(m_sendMutex);
    if (m_sending) {
        // Under the sender's lock: it either sees the flag or is woken.
        const std::lock_guard sending(m_sending->mutex);
        m_sending->settled.notify_all();
    }
}

bool Worker::send(std::function<void()> call) const {
    QCoreApplication* application = QCoreApplication::instance();
    const QPointer<QObject> receiver = m_receiver;
    if (application == nullptr || receiver.isNull() || cancelled())
        return false;
    if (receiver->thread() == QThread::currentThread()) {
        call();
        return true;
    }
    auto state = std::make_shared<Sending>();
    {
        const std::lock_guard lock(m_sendMutex);
        m_sending = state;
    }
    auto ticket = std::make_shared<SendTicket>(state);
    QMetaObject::invokeMethod(
        application,
        [receiver, ticket = std::move(ticket), call = std::move(call)] {
            if (!receiver)
                return;
            call();
            const std::lock_guard lock(ticket->state->mutex);
            ticket->state->ran = true;
        },
        Qt::QueuedConnection);
    bool ran = false;
    {
        std::unique_lock lock(state->mutex);
        state->settled.wait(lock, [&] { return state->over || cancelled(); });
        ran = state->ran;
    }
    const std::lock_guard lock(m_sendMutex);
    m_sending.reset();
    return ran;
}

void runOffThreadHandlingEvents(WorkerGuard& guard, QObject* owner, const std::function<void()>& job) {
    Worker worker(owner);
    QEventLoop loop;
    const bool started = worker.start(guard, [&job, &loop](Worker& self) {
        job();
        self.finish([&loop] { loop.quit(); });
    });
    if (started)
        loop.exec();
    else
        job();
    worker.join();
}

} // namespace platform
