// Starts one window the way the program starts and tells, on its output, when the window was
// first painted and how much memory the process holds once it is idle.
//
//   tolvarn-startup-probe bare     a plain QWidget as large as the hub
//   tolvarn-startup-probe hub      the program itself, showing its hub
//   tolvarn-startup-probe tray     the program showing its hub, then sent to the tray
//   tolvarn-startup-probe hidden   the program started with /hide
//
// Lines written: "first-paint-ms <milliseconds since main>" (not for hidden) and
// "rss-kib <VmRSS>". The process ends by itself once it has told them.
#include "app/dorlanite_app.h"
#include "app/split_keyboard_ware.h"
#include "platform/command_ids.h"
#include "platform/commands.h"
#include "platform/ui/qt_prompts.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {

constexpr QSize kHubSize(800, 681);
// How long the process is left alone before its memory is read.
constexpr int kSettleMs = 1000;

long residentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

[[noreturn]] void tellMemoryAndEnd() {
    std::printf("rss-kib %ld\n", residentKib());
    std::fflush(stdout);
    // The program's own shutdown is not part of what is measured.
    std::_Exit(0);
}

void tellMemoryLater() {
    QTimer::singleShot(kSettleMs, [] { tellMemoryAndEnd(); });
}

bool isHub(const QWidget* window) {
    return window->objectName() == QLatin1String("TolvarnControlCenter");
}

// Notes the end of the first outermost event in which the watched window was painted: by then
// the window and all its children are drawn and handed to the window system.
class ProbeApplication : public QApplication {
public:
    ProbeApplication(int& argc, char** argv, const QElapsedTimer& sinceMain)
        : QApplication(argc, argv), m_sinceMain(sinceMain) {}

    void WatchFirstPaint(std::function<bool(const QWidget*)> isWatched, std::function<void(QWidget*)> then) {
        m_isWatched = std::move(isWatched);
        m_then = std::move(then);
    }

    bool notify(QObject* receiver, QEvent* event) override {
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
            std::printf("first-paint-ms %.3f\n", static_cast<double>(m_sinceMain.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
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

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "bare" && mode != "hub" && mode != "tray" && mode != "hidden") {
        std::fprintf(stderr, "usage: tolvarn-startup-probe bare|hub|tray|hidden\n");
        return 2;
    }
    // The program reads its switches from the command line: give it only its own.
    int programArgc = mode == "hidden" ? 2 : 1;
    char hide[] = "/hide";
    char* programArgv[] = {argv[0], hide, nullptr};
    ProbeApplication application(programArgc, programArgv, sinceMain);

    if (mode == "bare") {
        application.WatchFirstPaint([](const QWidget*) { return true; }, [](QWidget*) { tellMemoryLater(); });
        QWidget window;
        window.resize(kHubSize);
        window.show();
        return application.exec();
    }

    // The offscreen platform has no notification area: one is assumed, so that the hub goes
    // to the tray as it does on a desktop.
    CSplitKeyboardWare::AssumeTrayHostForTesting(true);
    if (mode == "hidden") {
        tellMemoryLater();
    } else {
        application.WatchFirstPaint(isHub, [mode](QWidget* hub) {
            if (mode == "tray")
                platform::PostCommand(hub, IDC_HUB_TO_TRAY);
            tellMemoryLater();
        });
    }
    platform::setPrompts(std::make_shared<platform::QtPrompts>());
    CDorlaniteApp theApp;
    return theApp.Run();
}
