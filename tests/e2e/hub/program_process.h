#pragma once

// The program as a process of its own, on a test's bus and in the test's private runtime and
// home folders.

#include "support/simulated_bus.h"

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <sched.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace processtest {

inline constexpr int kStartMs = 30000;

// One copy of the program, on the test's bus and in the test's private runtime and home
// folders, telling what its hub does on its error output.
class ProgramCopy {
public:
    // cpu: the one processor the copy runs on; none: any. preload: a library loaded into it
    // first.
    ProgramCopy(const QString& busFolder, const QString& home, const QStringList& arguments,
                std::optional<int> cpu = std::nullopt, const QString& preload = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TOLVARN_VHID_DIR"), busFolder);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        // Nothing reaches out of the machine.
        environment.insert(QStringLiteral("TOLVARN_UPDATE_BASE"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tolvarn.hub.info=true"));
        if (!preload.isEmpty()) {
            environment.insert(QStringLiteral("LD_PRELOAD"), preload);
            // The sanitizers' runtime, which the program names first, then comes second.
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                   QStringLiteral(":verify_asan_link_order=0"));
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        if (cpu) {
            m_process.setChildProcessModifier([number = *cpu] {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(number, &set);
                ::sched_setaffinity(0, sizeof set, &set);
            });
        }
        m_process.start(QStringLiteral(TOLVARN_APP_EXECUTABLE), arguments);
    }
    ~ProgramCopy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kStartMs);
        }
    }

    // Waits until the hub has said text count times.
    bool waitForLog(const QString& text, int count = 1) {
        const QDeadlineTimer deadline(kStartMs);
        while (!deadline.hasExpired()) {
            collect();
            if (m_log.count(text) >= count)
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(50);
        }
        return false;
    }
    // Waits until done() holds, the program still running.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = kStartMs) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            collect();
            if (done())
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(20);
        }
        return false;
    }
    bool waitForEnd() {
        const bool ended = m_process.waitForFinished(kStartMs);
        collect();
        return ended && m_process.exitStatus() == QProcess::NormalExit;
    }
    int exitCode() const { return m_process.exitCode(); }
    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }
    QString log() {
        collect();
        return m_log;
    }

private:
    void collect() { m_log += QString::fromUtf8(m_process.readAllStandardError()); }

    QProcess m_process;
    QString m_log;
};

class ProgramProcess : public testing::Test {
protected:
    ProgramProcess() {
        QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_home.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    std::unique_ptr<ProgramCopy> start(const QStringList& arguments = {}) {
        return std::make_unique<ProgramCopy>(QString::fromStdString(bus.folder()), m_home.path(), arguments);
    }

    QString home() const { return m_home.path(); }
    QString settingsFile() const {
        return home() + QStringLiteral("/config/TOLVARN/TolvarnControlCenter.conf");
    }
    QString profileFile() const {
        return home() + QStringLiteral("/config/TOLVARNCONTROLCENTER/tolvarn-control-center.conf");
    }
    QString lockFile() const { return home() + QStringLiteral("/runtime/TOLVARNCONTROLCENTER.lock"); }
    QString socketFile() const { return home() + QStringLiteral("/runtime/TOLVARNCONTROLCENTER.socket"); }

    testsupport::SimulatedBus bus;

private:
    QTemporaryDir m_home;
};

} // namespace processtest
