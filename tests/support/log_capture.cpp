/*
 * Captures the texts of Qt log messages into one list kept in this file, guarded by a mutex and
 * shared by every LogCapture. The constructor clears the list, installs the capturing handler and
 * records the handler it replaced. The handler stores each text while capturing is on and forwards
 * the message to the recorded handler. The destructor resets the filter rules and puts the
 * recorded handler back.
 */
#include "support/log_capture.h"

#include <mutex>

#include <QLoggingCategory>

namespace testsupport {
namespace {

std::mutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
bool g_capturing = false;

} // namespace

LogCapture::LogCapture(const QString& rules) {
    {
        const std::lock_guard lock(g_mutex);
        g_lines.clear();
        g_capturing = true;
    }
    // The replaced handler is only known after installation. A message logged before the next
    // block runs is stored but not forwarded.
    m_previous = qInstallMessageHandler(&LogCapture::handle);
    {
        const std::lock_guard lock(g_mutex);
        g_previous = m_previous;
    }
    QLoggingCategory::setFilterRules(rules);
}

LogCapture::~LogCapture() {
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(m_previous);
    const std::lock_guard lock(g_mutex);
    g_capturing = false;
    g_previous = nullptr;
}

QStringList LogCapture::lines() const {
    const std::lock_guard lock(g_mutex);
    return g_lines;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    QtMessageHandler previous = nullptr;
    {
        const std::lock_guard lock(g_mutex);
        if (g_capturing)
            g_lines << text;
        previous = g_previous;
    }
    // The forwarding call happens after the lock is released.
    if (previous != nullptr)
        previous(type, context, text);
}

} // namespace testsupport
