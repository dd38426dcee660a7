#include "platform/worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

namespace platform {
namespace {

thread_local const Worker* t_currentWorker = nullptr;

} // namespace

const Worker* Worker::current() {
    return t_currentWorker;
}

Worker::Worker(QObject* receiver) : m_receiver(receiver) {}

Worker::~Worker() {
    cancel();
    join();
}

bool Worker::start(WorkerGuard& guard, std::function<void(Worker&)> job) {
    if (m_running.load() || !guard.tryAcquire())
        return false;
    join();
    m_cancelled.store(false);
    m_final = nullptr;
    m_running.store(true);
    m_thread = std::thread([this, &guard, job = std::move(job)] {
        t_currentWorker = this;
        job(*this);
        t_currentWorker = nullptr;
        std::function<void()> final = std::move(m_final);
        guard.release();
        m_running.store(false);
        if (final)
            post(std::move(final));
    });
    return true;
}

void Worker::join() {
    if (m_thread.joinable())
        m_thread.join();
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
