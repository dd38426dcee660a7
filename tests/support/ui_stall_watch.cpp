/*
 * Watches the user-interface thread for stalls and for device exchanges made on it. A helper
 * thread posts a queued call to the application every beat and waits for it to run. When it does
 * not run within the limit, the helper notes the event in hand, which an application-wide event
 * filter keeps, and signals the user-interface thread, whose handler captures its stack. When the
 * answer comes late, a Stall is recorded with the current phase and the time spent in HID
 * exchanges, which wrapped backend connections measure. All shared data lives in a State held by
 * shared pointer, so queued calls and connections that outlive the watch still point at valid
 * data.
 */
#include "support/ui_stall_watch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <mutex>
#include <pthread.h>
#include <sstream>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>

namespace testsupport {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How often the user-interface thread is asked to answer once it has answered.
constexpr std::chrono::milliseconds kBeat{5};
// The most frames kept for any stack, both in the handler and in stackHere().
constexpr int kMaxFrames = 48;

// Filled by the signal handler on the user-interface thread: only backtrace() runs there,
// which was called once beforehand so that it has nothing left to load.
void* g_frames[kMaxFrames];
// Atomic so that the watcher thread sees what the handler wrote; g_sampled is stored after the
// count and tells the watcher the frames are ready.
std::atomic<int> g_frameCount{0};
std::atomic<bool> g_sampled{false};

// Runs on the thread that got the signal, so the frames are that thread's stack where it was
// interrupted.
void takeStack(int) {
    g_frameCount.store(backtrace(g_frames, kMaxFrames));
    g_sampled.store(true);
}

int stackSignal() {
    return SIGRTMIN + 4;
}

void installStackHandler() {
    // The handler is installed once per process, and later watches reuse it.
    static std::once_flag once;
    std::call_once(once, [] {
        void* warmUp[2];
        backtrace(warmUp, 2);
        struct sigaction action {};
        action.sa_handler = takeStack;
        sigemptyset(&action.sa_mask);
        // Waits in the program retry on EINTR; restarting spares the rest.
        action.sa_flags = SA_RESTART;
        sigaction(stackSignal(), &action, nullptr);
    });
}

// Takes the mangled name between '(' and the following '+' in a backtrace_symbols line and
// demangles it, dropping the rest of the line. A line without that shape, with an empty name, or
// with a name that does not demangle, such as a C function, is kept whole. For example
// "lib.so(_Z3foov+0x10) [0x1]" becomes "foo()".
std::string demangledFrame(const char* line) {
    const std::string text(line);
    const auto open = text.find('(');
    const auto plus = text.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return text;
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    // __cxa_demangle returns a malloc'd buffer that the caller frees; status 0 means success.
    if (status != 0 || demangled == nullptr) {
        std::free(demangled);
        return text;
    }
    std::string result(demangled);
    std::free(demangled);
    return result;
}

// skipped is clamped to count, so a short stack yields an empty list rather than an index past the
// end.
std::vector<std::string> symbolised(void* const* frames, int count, int skipped) {
    char** lines = backtrace_symbols(frames, count);
    if (lines == nullptr)
        return {};
    std::vector<std::string> stack;
    for (int index = std::min(skipped, count); index < count; ++index)
        stack.push_back(demangledFrame(lines[index]));
    // backtrace_symbols puts the array and its strings in one allocation, so one free() releases
    // them all.
    std::free(lines);
    return stack;
}

// The stack of the thread, or nothing when it did not answer the signal in time.
std::vector<std::string> stackOf(pthread_t thread) {
    // Cleared before the signal so that an earlier sample is never taken for this one.
    g_sampled.store(false);
    if (pthread_kill(thread, stackSignal()) != 0)
        return {};
    // Waits up to half a second, checking every millisecond, for the handler to run.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(500);
    while (!g_sampled.load() && SteadyClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!g_sampled.load())
        return {};
    // The first two frames are the handler and the signal's return path.
    return symbolised(g_frames, g_frameCount.load(), 2);
}

std::vector<std::string> stackHere() {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // Without this function and the backend's call into it.
    return symbolised(frames, count, 2);
}

// A stack counts as device work when any frame contains one of these names.
bool waitsForDevice(const std::vector<std::string>& stack) {
    static const char* const kDeviceFrames[] = {"CHidIO::",      "CHidCmd::",       "platform::lockDevice",
                                                "HidConnection", "BlockTransfer::", "CDeviceUpdate::"};
    return std::any_of(stack.begin(), stack.end(), [](const std::string& frame) {
        return std::any_of(std::begin(kDeviceFrames), std::end(kDeviceFrames),
                           [&frame](const char* name) { return frame.find(name) != std::string::npos; });
    });
}

} // namespace

// Shared by the watch, its helper thread, queued answers and wrapped backends and connections; the
// mutex guards the plain fields, while the atomics are read and written without it.
struct UiStallWatch::State {
    std::chrono::milliseconds limit{100};
    pthread_t uiThread{};
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    // Number of the last beat the user-interface thread answered; the helper waits until it
    // reaches the beat it posted.
    std::uint64_t answered = 0;
    SteadyClock::time_point answeredAt;
    std::string phase;
    std::vector<Stall> stalls;
    // The event being handled on the user-interface thread (the last one begun).
    std::atomic<const QMetaObject*> eventReceiver{nullptr};
    std::atomic<int> eventType{0};

    // Running total of exchange time on the user-interface thread; the helper subtracts the total
    // it saw when posting to get one stall's device time.
    std::atomic<long long> uiDeviceMicroseconds{0};
    // Counts writes from every thread, except reports the ignore filter accepts.
    std::atomic<std::size_t> written{0};
    std::function<bool(const platform::HidReport&)> ignored;
    std::vector<UiExchanges> exchanges;

    // pthread_equal is used because pthread_t is opaque and need not compare with ==.
    bool onUiThread() const { return pthread_equal(pthread_self(), uiThread) != 0; }

    // Runs one exchange of a connection, noting it when it is made on the user-interface thread.
    template <class Exchange>
    platform::HidTransfer exchange(Exchange&& run) {
        // Exchanges on other threads pass straight through, neither timed nor logged.
        if (!onUiThread())
            return run();
        const auto start = SteadyClock::now();
        platform::HidTransfer result = run();
        uiDeviceMicroseconds.fetch_add(
            std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start).count());
        const std::lock_guard lock(mutex);
        // Consecutive exchanges in one phase fold into a single entry, and only the first takes a
        // stack, so a long run of exchanges costs one backtrace.
        if (exchanges.empty() || exchanges.back().phase != phase)
            exchanges.push_back({phase, 0, stackHere()});
        ++exchanges.back().count;
        return result;
    }
};

class UiStallWatch::WatchedConnection final : public platform::HidConnection {
public:
    WatchedConnection(std::unique_ptr<platform::HidConnection> inner, std::shared_ptr<State> state)
        : m_inner(std::move(inner)), m_state(std::move(state)) {}

    platform::HidTransfer write(const platform::HidReport& report,
                                std::chrono::milliseconds timeout) override {
        {
            const std::lock_guard lock(m_state->mutex);
            // The filter runs with the mutex held, so it must not call back into the watch.
            if (!m_state->ignored || !m_state->ignored(report))
                ++m_state->written;
        }
        // The write is counted before it is made, so a write that fails still counts.
        return m_state->exchange([&] { return m_inner->write(report, timeout); });
    }
    platform::HidTransfer read(platform::HidReport& report, std::chrono::milliseconds timeout) override {
        return m_state->exchange([&] { return m_inner->read(report, timeout); });
    }

private:
    std::unique_ptr<platform::HidConnection> m_inner;
    std::shared_ptr<State> m_state;
};

class UiStallWatch::WatchedBackend final : public platform::HidBackend {
public:
    WatchedBackend(std::shared_ptr<platform::HidBackend> inner, std::shared_ptr<State> state)
        : m_inner(std::move(inner)), m_state(std::move(state)) {}

    std::vector<platform::HidInterfaceInfo> enumerate(std::uint16_t vendorId,
                                                      std::uint16_t productId) override {
        return m_inner->enumerate(vendorId, productId);
    }
    // Only successful opens are wrapped; a failed result passes through as it is.
    platform::HidOpenResult open(const std::string& path) override {
        platform::HidOpenResult opened = m_inner->open(path);
        if (opened)
            opened.value() = std::make_unique<WatchedConnection>(std::move(opened.value()), m_state);
        return opened;
    }
    std::unique_ptr<platform::HidChangeMonitor> watchChanges(std::string& why) override {
        return m_inner->watchChanges(why);
    }

private:
    std::shared_ptr<platform::HidBackend> m_inner;
    std::shared_ptr<State> m_state;
};

class UiStallWatch::EventTracker : public QObject {
public:
    explicit EventTracker(State& state) : m_state(state) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // Only the class is kept, never the object, so the helper never touches a receiver that
        // has since been deleted.
        m_state.eventReceiver.store(receiver->metaObject());
        m_state.eventType.store(static_cast<int>(event->type()));
        // Returning false lets every event go on to its receiver.
        return false;
    }

private:
    State& m_state;
};

namespace {

std::string eventText(const QMetaObject* receiver, int type) {
    if (receiver == nullptr)
        return "none";
    // A type with no name in the enum is shown as "event", with its number kept in brackets.
    const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    std::ostringstream text;
    text << (typeName != nullptr ? typeName : "event") << " (" << type << ") to " << receiver->className();
    return text.str();
}

} // namespace

UiStallWatch::UiStallWatch(std::chrono::milliseconds limit)
    : m_state(std::make_shared<State>()), m_tracker(std::make_unique<EventTracker>(*m_state)) {
    // The handler must be in place before any stack signal reaches the user-interface thread.
    installStackHandler();
    m_state->limit = limit;
    // The constructing thread is taken as the user-interface thread, so the watch must be built on
    // it.
    m_state->uiThread = pthread_self();
    // A filter on the application object sees the events of every object on this thread.
    QCoreApplication::instance()->installEventFilter(m_tracker.get());

    // The helper holds the mutex at all times except while waiting or while taking a stack.
    m_thread = std::thread([state = m_state] {
        std::unique_lock lock(state->mutex);
        std::uint64_t sequence = 0;
        while (!state->stop) {
            const std::uint64_t beat = ++sequence;
            const SteadyClock::time_point postedAt = SteadyClock::now();
            const long long deviceBefore = state->uiDeviceMicroseconds.load();
            // The queued call holds only a weak pointer, so one still queued after the watch is
            // gone does nothing.
            std::weak_ptr<State> weak = state;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak, beat] {
                    const std::shared_ptr<State> alive = weak.lock();
                    if (!alive)
                        return;
                    const std::lock_guard answer(alive->mutex);
                    alive->answered = beat;
                    alive->answeredAt = SteadyClock::now();
                    alive->wake.notify_all();
                },
                Qt::QueuedConnection);

            Stall caught;
            bool sampled = false;
            // Loops until this beat is answered or the watch stops; the first pass past the limit
            // takes the event and stack, once.
            while (!state->stop && state->answered < beat) {
                const auto overdue = postedAt + state->limit;
                if (!sampled && SteadyClock::now() > overdue) {
                    sampled = true;
                    caught.event = eventText(state->eventReceiver.load(), state->eventType.load());
                    // The lock is released while the stack is taken, which can last up to half a
                    // second, so exchanges and the answer are not held up behind it.
                    lock.unlock();
                    caught.stack = stackOf(state->uiThread);
                    lock.lock();
                    continue;
                }
                // Before sampling it sleeps until just past the limit; after sampling it wakes
                // every 50 ms or on the answer.
                state->wake.wait_until(lock, sampled ? SteadyClock::now() + std::chrono::milliseconds(50)
                                                     : overdue + std::chrono::milliseconds(1));
            }
            if (state->stop)
                break;
            // Measured up to the answer rather than to now, so the helper's own delays do not
            // lengthen a stall. For example, posted at 0 ms with a 100 ms limit and answered at
            // 250 ms: a 250 ms stall, with the stack taken at about 100 ms.
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(state->answeredAt - postedAt);
            // A beat answered past the limit before the helper woke to sample is still recorded,
            // with no event and no stack.
            if (waited > state->limit) {
                caught.length = waited;
                caught.phase = state->phase;
                caught.deviceTime = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::microseconds(state->uiDeviceMicroseconds.load() - deviceBefore));
                // Device work means measured exchange time during the stall, or a stack inside
                // device code.
                caught.device = caught.deviceTime.count() > 0 || waitsForDevice(caught.stack);
                state->stalls.push_back(std::move(caught));
            }
            // Pauses one beat before the next post, and wakes at once when stopped.
            state->wake.wait_for(lock, kBeat, [&] { return state->stop; });
        }
    });
}

UiStallWatch::~UiStallWatch() {
    {
        const std::lock_guard lock(m_state->mutex);
        // Set under the mutex and notified so that the helper leaves any wait at once.
        m_state->stop = true;
        m_state->wake.notify_all();
    }
    m_thread.join();
    QCoreApplication::instance()->removeEventFilter(m_tracker.get());
}

// The phase in force when a stall's answer comes or an exchange is made is the one stored with it.
void UiStallWatch::setPhase(const std::string& phase) {
    const std::lock_guard lock(m_state->mutex);
    m_state->phase = phase;
}

std::vector<UiStallWatch::Stall> UiStallWatch::stalls() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->stalls;
}

std::shared_ptr<platform::HidBackend>
UiStallWatch::watchDevices(std::shared_ptr<platform::HidBackend> inner) {
    // Only connections opened through the returned backend are timed and counted.
    return std::make_shared<WatchedBackend>(std::move(inner), m_state);
}

std::size_t UiStallWatch::reportsWritten() const {
    // Atomic, so it is read without the lock.
    return m_state->written.load();
}

void UiStallWatch::ignoreReports(std::function<bool(const platform::HidReport&)> ignored) {
    const std::lock_guard lock(m_state->mutex);
    m_state->ignored = std::move(ignored);
}

std::vector<UiStallWatch::UiExchanges> UiStallWatch::uiExchanges() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->exchanges;
}

// True when any exchange was seen on the user-interface thread or any stall was judged device
// work.
bool UiStallWatch::deviceWorkOnUiThread() const {
    const std::vector<Stall> all = stalls();
    return !uiExchanges().empty() ||
           std::any_of(all.begin(), all.end(), [](const Stall& stall) { return stall.device; });
}

namespace {

void appendStack(std::ostringstream& text, const std::vector<std::string>& stack) {
    for (const std::string& frame : stack)
        text << "    " << frame << '\n';
}

} // namespace

// One paragraph per stall: whether device work was found, its length and device share, the phase
// and the event, then the stack or a note that none was taken.
std::string UiStallWatch::describe(const Stall& stall) {
    std::ostringstream text;
    text << (stall.device ? "DEVICE WORK: " : "no device work: ")
         << "the user-interface thread was blocked for " << stall.length.count() << " ms ("
         << stall.deviceTime.count() << " ms of it exchanging reports) during \"" << stall.phase
         << "\"; it was handling " << (stall.event.empty() ? "?" : stall.event);
    if (stall.stack.empty()) {
        text << " (no stack taken)\n";
        return text.str();
    }
    text << ", at:\n";
    appendStack(text, stall.stack);
    return text.str();
}

// Stalls come first, then each run of user-interface exchanges with the stack of its first
// exchange; the text is empty when nothing was found.
std::string UiStallWatch::report() const {
    std::ostringstream text;
    for (const Stall& stall : stalls())
        text << describe(stall);
    for (const UiExchanges& exchanges : uiExchanges()) {
        text << "DEVICE WORK: " << exchanges.count
             << " exchanges with a device on the user-interface thread during \"" << exchanges.phase
             << "\", the first at:\n";
        appendStack(text, exchanges.stack);
    }
    return text.str();
}

} // namespace testsupport
