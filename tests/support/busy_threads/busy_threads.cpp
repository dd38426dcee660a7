// Preloaded into the program, makes each thread it starts meet a busy machine at its worst: the
// thread that starts one loses the processor for a while, and the new thread, its work done,
// waits longer still before it ends. A start whose order of threads holds only by luck shows it.
#include <chrono>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kCreatorWaits = 50ms;
constexpr auto kEndWaits = 500ms;

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct Start {
    void* (*routine)(void*);
    void* argument;
};

void* runThenLinger(void* raw) {
    const Start start = *static_cast<Start*>(raw);
    delete static_cast<Start*>(raw);
    void* result = start.routine(start.argument);
    std::this_thread::sleep_for(kEndWaits);
    return result;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) {
    static const auto next = reinterpret_cast<CreateFunction>(dlsym(RTLD_NEXT, "pthread_create"));
    auto* start = new Start{routine, argument};
    const int result = next(thread, attributes, runThenLinger, start);
    if (result != 0) {
        delete start;
        return result;
    }
    std::this_thread::sleep_for(kCreatorWaits);
    return result;
}
