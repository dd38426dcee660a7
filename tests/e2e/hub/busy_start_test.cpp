// The program started again and again on one processor kept busy, each thread it starts
// meeting the machine at its worst: Qt takes the first thread that touches it for the
// application's, and when that is not main()'s, every window of the run ignores the mouse and
// the keyboard. A start must never let a helper thread come first.
#include "e2e/hub/program_process.h"

#include <atomic>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace {

using processtest::ProgramCopy;
using processtest::ProgramProcess;

// Copies started at once, each the others' load as well, and rounds of them.
constexpr int kCopiesAtOnce = 2;
constexpr int kRounds = 6;
constexpr int kSpinners = 1;

const QString kShown = QStringLiteral("show, devices:");
const QString kForeignThread = QStringLiteral("not created in the main() thread");

// One of the processors this process may run on, another for each process: tests run at
// once keep different ones busy.
int oneAllowedCpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            allowed.push_back(cpu);
    }
    return allowed.empty() ? 0 : allowed[static_cast<std::size_t>(getpid()) % allowed.size()];
}

// Threads that keep one processor busy while they stand.
class Spinners {
public:
    Spinners(int cpu, int count) {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this, cpu] {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                pthread_setaffinity_np(pthread_self(), sizeof set, &set);
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~Spinners() {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    Spinners(const Spinners&) = delete;
    Spinners& operator=(const Spinners&) = delete;

private:
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads;
};

TEST_F(ProgramProcess, EveryStartOnABusyProcessorMakesItsApplicationOnTheMainThread) {
    const int cpu = oneAllowedCpu();
    const Spinners spinners(cpu, kSpinners);
    int shown = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each copy in a home of its own, so that none is the others' second copy.
        std::vector<std::unique_ptr<QTemporaryDir>> homes;
        std::vector<std::unique_ptr<ProgramCopy>> copies;
        for (int i = 0; i < kCopiesAtOnce; ++i) {
            homes.push_back(std::make_unique<QTemporaryDir>());
            ASSERT_TRUE(QDir(homes.back()->path()).mkpath(QStringLiteral("runtime")));
            QFile::setPermissions(homes.back()->path() + QStringLiteral("/runtime"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            copies.push_back(std::make_unique<ProgramCopy>(QString::fromStdString(bus.folder()),
                                                           homes.back()->path(), QStringList(), cpu,
                                                           QStringLiteral(TOLVARN_BUSY_THREADS)));
        }
        for (const auto& copy : copies) {
            ASSERT_TRUE(copy->waitForLog(kShown)) << copy->log().toStdString();
            ++shown;
            EXPECT_FALSE(copy->log().contains(kForeignThread)) << "start " << shown << ":\n"
                                                               << copy->log().toStdString();
        }
    }
}

} // namespace
