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
    if (setting < 0) {
        setting = qEnvironmentVariable("TOLVARN_SOFT_CHECKS") == QLatin1String("stop") ? 1 : 0;
        stopSetting().store(setting);
    }
    return setting == 1;
}

void setSoftChecksStop(bool stop) {
    stopSetting().store(stop ? 1 : 0);
}

bool softCheck(bool condition, const char* what, std::source_location where) {
    if (condition)
        return true;
    qCCritical(lcSoftCheck).noquote() << "Check failed:" << what << "at" << where.file_name() << ":"
                                      << where.line() << "in" << where.function_name();
    if (softChecksStop())
        qFatal("Check failed: %s (%s:%u)", what, where.file_name(), static_cast<unsigned>(where.line()));
    return false;
}

} // namespace platform
