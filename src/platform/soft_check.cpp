/*
 * Keeps the stop-or-go choice for failed soft checks in one process-wide atomic, and logs every
 * failed check under the tolvarn.check category before that choice is applied.
 */
#include "platform/soft_check.h"

#include <atomic>
#include <cstdlib>

#include <QLoggingCategory>
#include <QtGlobal>

namespace platform {

Q_LOGGING_CATEGORY(lcSoftCheck, "tolvarn.check")

namespace {

std::atomic<int>& stopSetting() {
    // -1: not decided yet, read from the environment on first use.
    static std::atomic<int> setting{-1};
    return setting;
}

} // namespace

bool softChecksStop() {
    int setting = stopSetting().load();
    // The environment is read only while the setting is still -1, so a setSoftChecksStop call made
    // before the first check takes precedence over it.
    if (setting < 0) {
        setting = qEnvironmentVariable("TOLVARN_SOFT_CHECKS") == QLatin1String("stop") ? 1 : 0;
        stopSetting().store(setting);
    }
    return setting == 1;
}

void setSoftChecksStop(bool stop) {
    stopSetting().store(stop ? 1 : 0);
}

bool softCheck(bool condition, const char* what, const char* file, int line, const char* function) {
    if (condition)
        return true;
    qCCritical(lcSoftCheck).noquote()
        << "Check failed:" << what << "at" << file << ":" << line << "in" << function;
    // The log line comes first, so the place of the check is recorded even when qFatal then ends
    // the process.
    if (softChecksStop())
        qFatal("Check failed: %s (%s:%d)", what, file, line);
    return false;
}

} // namespace platform
