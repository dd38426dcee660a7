// The program at rest: with a keyboard page open and its keyboard connected, nothing wakes it
// beyond what wakes a bare Qt window; a keyboard pulled out and plugged in is seen at once.
#include "app/tray_icon.h"
#include "devsim/simulator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kStartMs = 60000;
// The quiet time that is counted, in three stretches around the two changes.
constexpr auto kQuietStretch = 5000ms / 3;
// Wake-ups the program is allowed beyond a bare window's and the tray's looks for a
// notification area in the same time: a stray page fault may block a thread once.
constexpr int kWakeUpSlack = 1;
// The device watcher sees a change within this; single changes may take longer on a loaded
// machine, but not their median.
constexpr auto kSeenWithin = 200ms;
constexpr auto kSeenWithinAtWorst = 2000ms;

// Voluntary context switches per thread of a process: each one is a time a thread blocked,
// so every wake-up after it counts one.
using Switches = std::map<QString, long long>;

Switches switchesOf(qint64 pid) {
    Switches switches;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue; // the thread ended meanwhile
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                switches[task] = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return switches;
}

// Wake-ups between two readings; a thread that ended in between took its count with it.
long long wakeUps(const Switches& before, const Switches& after) {
    long long count = 0;
    for (const auto& [task, switches] : after) {
        const auto earlier = before.find(task);
        count += switches - (earlier != before.end() ? earlier->second : 0);
    }
    return count;
}

// The threads that woke, by name: "QThread 3, tolvarn-control 4".
std::string wakersOf(qint64 pid, const Switches& before, const Switches& after) {
    std::string text;
    for (const auto& [task, switches] : after) {
        const auto earlier = before.find(task);
        const long long count = switches - (earlier != before.end() ? earlier->second : 0);
        if (count == 0)
            continue;
        QFile comm(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(task));
        const QString name =
            comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : task;
        text += (text.empty() ? "" : ", ") + name.toStdString() + " " + std::to_string(count);
    }
    return text;
}

// Milliseconds of the monotonic clock as Qt's "%{time boot}" writes them (32 bits wide).
std::uint32_t bootMs(Clock::time_point time) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

// The offscreen platform has no notification area: the tray looks for one 2, 6, 14, 30 s
// after its icon was added, and so on, then once a minute. When it does, by its stamp.
std::vector<std::uint32_t> trayLooks(std::uint32_t added) {
    std::vector<std::uint32_t> looks;
    std::uint32_t at = added;
    int interval = CTrayIcon::kHostPollMs;
    for (int i = 0; i < 10; ++i) {
        at += static_cast<std::uint32_t>(interval);
        looks.push_back(at);
        interval = std::min(interval * 2, CTrayIcon::kHostPollLongestMs);
    }
    return looks;
}

// A process whose error output is its log, each line stamped with the monotonic clock.
class Logged {
public:
    Logged(const QString& program, const QStringList& arguments, QProcessEnvironment environment) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time boot} %{message}"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program, arguments);
    }
    ~Logged() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kStartMs);
        }
    }
    Logged(const Logged&) = delete;
    Logged& operator=(const Logged&) = delete;

    qint64 pid() const { return m_process.processId(); }

    // The stamp of the first line from here on that contains text, or nothing when it did not
    // come in time or the process ended.
    std::optional<std::uint32_t> waitForLine(const QString& text, int timeoutMs = kStartMs) {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            collect();
            for (; m_next < m_lines.size(); ++m_next) {
                if (m_lines[m_next].contains(text))
                    return stampOf(m_lines[m_next++]);
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(20);
        }
    }
    // The same for a line that may come before or after those waited for so far.
    std::optional<std::uint32_t> waitForLineInAnyOrder(const QString& text, int timeoutMs = kStartMs) {
        const qsizetype next = m_next;
        m_next = 0;
        const std::optional<std::uint32_t> stamp = waitForLine(text, timeoutMs);
        m_next = std::max(m_next, next);
        return stamp;
    }
    QString log() {
        collect();
        return m_lines.join(QLatin1Char('\n'));
    }

private:
    static std::uint32_t stampOf(const QString& line) {
        static const QRegularExpression stamp(QStringLiteral("^\\s*(\\d+)\\.(\\d{3})"));
        const QRegularExpressionMatch match = stamp.match(line);
        if (!match.hasMatch())
            return 0;
        return static_cast<std::uint32_t>(match.captured(1).toULongLong() * 1000 +
                                          match.captured(2).toUInt());
    }
    void collect() {
        m_pending += QString::fromUtf8(m_process.readAllStandardError());
        qsizetype end = 0;
        while ((end = m_pending.indexOf(QLatin1Char('\n'))) >= 0) {
            m_lines << m_pending.left(end);
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QString m_pending;
    QStringList m_lines;
    qsizetype m_next = 0;
};

// Waits until neither process woke for quietFor, or maxWait went by.
void settle(const std::vector<qint64>& pids, std::chrono::milliseconds quietFor,
            std::chrono::milliseconds maxWait) {
    const auto giveUp = Clock::now() + maxWait;
    std::vector<Switches> last;
    for (qint64 pid : pids)
        last.push_back(switchesOf(pid));
    auto quietSince = Clock::now();
    while (Clock::now() < giveUp && Clock::now() - quietSince < quietFor) {
        std::this_thread::sleep_for(20ms);
        for (std::size_t i = 0; i < pids.size(); ++i) {
            Switches now = switchesOf(pids[i]);
            if (wakeUps(last[i], now) != 0)
                quietSince = Clock::now();
            last[i] = std::move(now);
        }
    }
}

class Idle : public testing::Test {
protected:
    Idle() : simulator(m_bus.path().toStdString()) {
        QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_home.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("TOLVARN_VHID_DIR"), m_bus.path());
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path() + QStringLiteral("/runtime"));
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        m_environment.insert(QStringLiteral("TOLVARN_UPDATE_BASE"), QStringLiteral("http://127.0.0.1:9"));
        m_environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                             QStringLiteral("tolvarn.hub.info=true\ntolvarn.devicepage.info=true\n"
                                            "tolvarn.device.watcher.info=true"));
    }

    QProcessEnvironment environment() const { return m_environment; }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_bus;
    QProcessEnvironment m_environment;

protected:
    devsim::Simulator simulator;
};

TEST_F(Idle, NothingWakesTheProgramWhileNothingChangesAndAChangeIsSeenAtOnce) {
    devsim::Device& keyboard = simulator.addDevice(devsim::Product::Zephyk);
    // The one keyboard connected: its page opens at start.
    Logged program(QStringLiteral(TOLVARN_APP_EXECUTABLE), {}, environment());
    Logged bare(QStringLiteral(TOLVARN_BARE_WINDOW_EXECUTABLE), {QStringLiteral("--stay")}, environment());
    ASSERT_TRUE(bare.waitForLine(QStringLiteral("shown"))) << bare.log().toStdString();
    const std::optional<std::uint32_t> trayAdded = program.waitForLine(QStringLiteral("tray icon added"));
    ASSERT_TRUE(trayAdded) << program.log().toStdString();
    const std::vector<std::uint32_t> looks = trayLooks(*trayAdded);
    // The tray icon comes after the first paint, which the page's link may precede.
    ASSERT_TRUE(program.waitForLineInAnyOrder(QStringLiteral("link absent -> application")))
        << program.log().toStdString();
    const std::vector<qint64> pids{program.pid(), bare.pid()};
    // The page reads the keyboard a moment after it is there, then asks the update server
    // (which the test leaves unreachable) about its firmware: work, not idling.
    const auto loaded = [&] {
        ASSERT_TRUE(program.waitForLine(QStringLiteral("firmware information:"), 30000))
            << program.log().toStdString();
        settle(pids, 300ms, 5s);
    };
    loaded();

    long long programWakeUps = 0;
    long long bareWakeUps = 0;
    long long trayLooksCounted = 0;
    std::string woke; // which of the program's threads woke, stretch by stretch
    std::vector<std::chrono::milliseconds> seenAfter;
    const auto quietStretch = [&] {
        const Switches programBefore = switchesOf(program.pid());
        const Switches bareBefore = switchesOf(bare.pid());
        const std::uint32_t from = bootMs(Clock::now());
        std::this_thread::sleep_for(kQuietStretch);
        const std::uint32_t to = bootMs(Clock::now());
        const Switches programAfter = switchesOf(program.pid());
        programWakeUps += wakeUps(programBefore, programAfter);
        bareWakeUps += wakeUps(bareBefore, switchesOf(bare.pid()));
        const std::string wakers = wakersOf(program.pid(), programBefore, programAfter);
        if (!wakers.empty())
            woke += (woke.empty() ? "" : "; ") + wakers;
        // A look just outside the stretch may still be counted in it.
        trayLooksCounted += std::count_if(looks.begin(), looks.end(), [&](std::uint32_t look) {
            return static_cast<std::int32_t>(look - from) > -100 &&
                   static_cast<std::int32_t>(to - look) > -100;
        });
    };
    const auto change = [&](const auto& what, const QString& seen) {
        const auto changed = Clock::now();
        what();
        const std::optional<std::uint32_t> at = program.waitForLine(seen, 10000);
        ASSERT_TRUE(at) << program.log().toStdString();
        // Both clocks are 32 bits of milliseconds; the difference survives a wrap.
        const auto latency = std::chrono::milliseconds(static_cast<std::int32_t>(*at - bootMs(changed)));
        EXPECT_GE(latency.count(), 0);
        EXPECT_LE(latency, kSeenWithinAtWorst) << seen.toStdString();
        seenAfter.push_back(latency);
        settle(pids, 300ms, 5s);
    };

    quietStretch();
    change([&] { keyboard.unplug(); }, QStringLiteral("link application -> absent"));
    quietStretch();
    change([&] { keyboard.plugIn(); }, QStringLiteral("link absent -> application"));
    loaded();
    quietStretch();
    change([&] { keyboard.unplug(); }, QStringLiteral("link application -> absent"));

    EXPECT_LE(programWakeUps, bareWakeUps + trayLooksCounted + kWakeUpSlack)
        << "a bare window woke " << bareWakeUps << " times in the same 5 s, the tray looked "
        << trayLooksCounted << " times; the program's threads: " << woke << "\n"
        << program.log().toStdString();
    std::sort(seenAfter.begin(), seenAfter.end());
    EXPECT_LE(seenAfter[seenAfter.size() / 2], kSeenWithin);
    std::string latencies;
    for (const auto& latency : seenAfter)
        latencies += std::to_string(latency.count()) + " ms ";
    std::printf("wake-ups in 5 s: program %lld (%s; the tray's looks: %lld), bare window %lld; changes seen "
                "after %s\n",
                programWakeUps, woke.c_str(), trayLooksCounted, bareWakeUps, latencies.c_str());
}

} // namespace
