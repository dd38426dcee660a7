#pragma once

// A program end asked for inside the test process (a signal, the session's end) ends the run
// with QCoreApplication::exit() while no exec() runs: that leaves every later event loop, a
// dialog's DoModal among them, ending as soon as it starts. A new process starts without it;
// so does the next test, once this guard is gone.

#include "platform/settings_file.h"

#include <QCoreApplication>
#include <QTimer>

namespace testsupport {

class AfterApplicationEnd {
public:
    AfterApplicationEnd() = default;
    ~AfterApplicationEnd() {
        // exec() clears the end when it returns, and the loop it runs ends at once.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        platform::tellNextSettingsFailure();
    }
    AfterApplicationEnd(const AfterApplicationEnd&) = delete;
    AfterApplicationEnd& operator=(const AfterApplicationEnd&) = delete;
};

} // namespace testsupport
