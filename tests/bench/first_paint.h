#pragma once
// What the start-up probes share: an application that tells when a window was first painted,
// and the process's resident memory. Qt only, so that the bare window links nothing else.
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWidget>

namespace benchprobe {

// A number field of /proc/self/status ("VmRSS:", "Threads:"); -1 when there is none.
inline long processStatus(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

inline long residentKib() {
    return processStatus("VmRSS:");
}

// CPU time the calling thread has used, for the main thread since the exec (the loading and
// linking of the libraries included), in milliseconds: the work the user waits for, which a
// busy machine inflates less than the time.
inline double threadCpuMs() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

inline void tell(const char* key, double value) {
    std::printf("%s %.3f\n", key, value);
    std::fflush(stdout);
}

// Notes the end of the first outermost event in which a watched window was painted: by then
// the window and all its children are drawn and handed to the window system. Writes
// "first-paint-ms <milliseconds since main>", "first-paint-cpu-ms <the main thread's CPU
// time>" and "first-paint-size <width>x<height>" of that window then.
class FirstPaintApplication : public QApplication {
public:
    FirstPaintApplication(int& argc, char** argv, const QElapsedTimer& sinceMain)
        : QApplication(argc, argv), m_sinceMain(sinceMain) {}

    void WatchFirstPaint(std::function<bool(const QWidget*)> isWatched, std::function<void(QWidget*)> then) {
        m_isWatched = std::move(isWatched);
        m_then = std::move(then);
    }

    bool notify(QObject* receiver, QEvent* event) override {
        // Other threads' event loops (Qt's D-Bus connections) come through here as well, at
        // the same time: only the interface thread paints, and only its events are counted.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (m_painted == nullptr && m_isWatched && event->type() == QEvent::Paint &&
            receiver->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(receiver)->window();
            if (m_isWatched(window))
                m_paintedWindow = window;
        }
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        if (m_depth == 0 && m_paintedWindow != nullptr && m_painted == nullptr) {
            m_painted = m_paintedWindow;
            tell("first-paint-ms", static_cast<double>(m_sinceMain.nsecsElapsed()) / 1e6);
            tell("first-paint-cpu-ms", threadCpuMs());
            std::printf("first-paint-size %dx%d\n", m_painted->width(), m_painted->height());
            std::fflush(stdout);
            if (m_then)
                m_then(m_painted);
        }
        return result;
    }

private:
    const QElapsedTimer& m_sinceMain;
    std::function<bool(const QWidget*)> m_isWatched;
    std::function<void(QWidget*)> m_then;
    int m_depth = 0;
    QWidget* m_paintedWindow = nullptr;
    QWidget* m_painted = nullptr;
};

} // namespace benchprobe
