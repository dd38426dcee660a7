// Starts the program the way it starts and tells, on its output, when its window was first
// painted and how much memory the process holds once it is idle.
//
//   tolvarn-startup-probe hub        the program itself, showing its hub
//   tolvarn-startup-probe page       the program against the one device on the bus: the
//                                    device's page is the first window it shows
//   tolvarn-startup-probe tray       the program showing its hub, then sent to the tray
//   tolvarn-startup-probe hidden     the program started with /hide
//   tolvarn-startup-probe pages N    the program against the devices on the bus: every page
//                                    opened once, then the Zephyk page's macro manager, then
//                                    everything sent to the tray; and that N times more
//   tolvarn-startup-probe poll S     the program against a Harvex on the bus: its window
//                                    opened on its Status tab and left there for S seconds
//                                    of the program's clock
//
// Lines written: "first-paint-ms <milliseconds since main>" (not for hidden; for page, of the
// page) and the window's "first-paint-size <width>x<height>", "rss-kib
// <VmRSS>" once idle; for pages "tray-rss-kib <VmRSS>" after the first round and
// "cycle-rss-kib <VmRSS>" after each further one; for poll "poll-threads-made <threads>" and
// "poll-reads <reports written to the mouse>" over those seconds. The process ends by itself
// once it has told them. The bare window it is held to is tolvarn-bare-window.
#include "app/dorlanite_app.h"
#include "app/hub_tables.h"
#include "app/split_keyboard_ware.h"
#include "controls/skin_faces.h"
#include "first_paint.h"
#include "keyboards/ui/full_keyboard_page.h"
#include "macros/ui/macro_dlg.h"
#include "mouse/settings_by_page.h"
#include "mouse/ui/mouse_model_dlg.h"
#include "platform/clock.h"
#include "platform/command_ids.h"
#include "platform/commands.h"
#include "platform/hid_backend.h"
#include "platform/ui/page_slots.h"
#include "platform/ui/qt_prompts.h"
#include "support/counting_hid_backend.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>
#include <pthread.h>

#include <QFile>
#include <QPointer>
#include <QTimer>

namespace {

std::atomic<long> g_threadsMade{0};

} // namespace

// Every thread the process makes, whoever makes it, is counted on its way to the C library
// (the probe exports this symbol, so it comes before the library's own).
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                              void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    g_threadsMade.fetch_add(1);
    return create(thread, attributes, run, argument);
}

namespace {

using benchprobe::residentKib;
using benchprobe::tell;

// How long the process is left alone before its memory is read.
constexpr int kSettleMs = 1000;
// How long a page is given to read its device once it was opened.
constexpr int kPageLoadMs = 600;
// How long the macro manager stays open.
constexpr int kMacroManagerMs = 400;

// With TOLVARN_PROBE_END_AT_PAINT set, the process ends once it told its first paint (a
// profiler then sees the start alone). With TOLVARN_PROBE_SMAPS set, a copy of the process's memory map goes
// to that file (one per key), to see where the memory lies.
void keepMemoryMap(const char* key) {
    const QByteArray folder = qgetenv("TOLVARN_PROBE_SMAPS");
    if (folder.isEmpty())
        return;
    QFile map(QStringLiteral("/proc/self/smaps"));
    QFile copy(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(key));
    if (map.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
        copy.write(map.readAll());
}

[[noreturn]] void tellMemoryAndEnd(const char* key = "rss-kib") {
    keepMemoryMap(key);
    tell(key, static_cast<double>(residentKib()));
    // The program's own shutdown is not part of what is measured.
    std::_Exit(0);
}

void tellMemoryLater() {
    QTimer::singleShot(kSettleMs, [] { tellMemoryAndEnd(); });
}

bool isHub(const QWidget* window) {
    return window->objectName() == QLatin1String("TolvarnControlCenter");
}

// The window a person sees first: the hub, or the page shown in its place (the hub is then
// one pixel large).
bool isPage(const QWidget* window) {
    return !isHub(window);
}

// Steps run one after another from the event loop, each after the pause it asks for, so that
// the program does its own work in between as it would for a user.
class Script {
public:
    void Then(int pauseMs, std::function<void()> step) { m_steps.push_back({pauseMs, std::move(step)}); }
    void Run() {
        if (m_next >= m_steps.size())
            return;
        const Step& step = m_steps[m_next++];
        QTimer::singleShot(step.pauseMs, [this, &step] {
            step.run();
            Run();
        });
    }

private:
    struct Step {
        int pauseMs;
        std::function<void()> run;
    };
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
};

// Opens the macro manager of the Zephyk page and closes it once it has been on screen.
void openMacroManager() {
    auto* page = pageSlotAs<FullKeyboardPage>(PAGE_INDEX_ZEPHYK);
    if (page == nullptr)
        return;
    // The manager runs its own loop: it is closed from a timer that runs inside that loop.
    QTimer::singleShot(kMacroManagerMs, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* manager = qobject_cast<CMacroDlg*>(window); manager != nullptr && manager->isVisible())
                manager->EndDialog(static_cast<int>(IDCANCEL));
        }
    });
    platform::SendCommand(page, page->Settings().idMacro);
}

// One round: every page opened in turn, the macro manager, then everything to the tray.
void addRound(Script& script, QWidget* hub, const char* key) {
    for (const HubPage& page : kHubPages)
        script.Then(0, [hub, tile = page.tileId] { platform::PostCommand(hub, tile); });
    script.Then(kPageLoadMs, [] { openMacroManager(); });
    script.Then(0, [hub] { platform::PostCommand(hub, IDC_HUB_TO_TRAY); });
    script.Then(kSettleMs, [key] {
        keepMemoryMap(key);
        tell(key, static_cast<double>(residentKib()));
        // Where it lies: the heap in use and free (not given back), and what is mapped on its own.
        const struct mallinfo2 heap = mallinfo2();
        tell("heap-used-kib", static_cast<double>(heap.uordblks) / 1024);
        tell("heap-free-kib", static_cast<double>(heap.fordblks) / 1024);
        tell("heap-mapped-kib", static_cast<double>(heap.hblkhd) / 1024);
        tell("faces-held", static_cast<double>(heldSkinFaceCount()));
        tell("threads", static_cast<double>(benchprobe::processStatus("Threads:")));
    });
}

// Opens the Harvex window and, once it shows its mouse on the Status tab, counts the threads
// made and the reports written over seconds of the program's clock, then ends the process.
void watchStatusTab(QWidget* hub, int seconds, const testsupport::CountingHidBackend& counter) {
    platform::PostCommand(hub, IDC_HUB_HARVEX);
    auto* wait = new QTimer(hub);
    QObject::connect(wait, &QTimer::timeout, hub, [wait, seconds, &counter] {
        auto* page = pageSlotAs<MouseModelDlg>(PAGE_INDEX_HARVEX);
        if (page == nullptr || !page->isVisible() || !page->IsConnected() ||
            page->PageIndex() != MOUSE_PAGE_STATUS)
            return;
        wait->stop();
        const long threadsBefore = g_threadsMade.load();
        const int writesBefore = counter.writes.load();
        QTimer::singleShot(
            platform::Clock::scaledMs(seconds * 1000), [threadsBefore, writesBefore, &counter] {
                tell("poll-threads-made", static_cast<double>(g_threadsMade.load() - threadsBefore));
                tell("poll-reads", static_cast<double>(counter.writes.load() - writesBefore));
                std::_Exit(0);
            });
    });
    wait->start(10);
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "hub" && mode != "page" && mode != "tray" && mode != "hidden" && mode != "pages" &&
        mode != "poll") {
        std::fprintf(stderr,
                     "usage: tolvarn-startup-probe hub|page|tray|hidden|pages [rounds]|poll [seconds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 0;
    std::shared_ptr<testsupport::CountingHidBackend> counter;
    if (mode == "poll") {
        counter = std::make_shared<testsupport::CountingHidBackend>(platform::currentHidBackend());
        platform::setHidBackendForTesting(counter);
    }
    // The program reads its switches from the command line: give it only its own.
    int programArgc = mode == "hidden" ? 2 : 1;
    char hide[] = "/hide";
    char* programArgv[] = {argv[0], hide, nullptr};
    // As the program's own main does.
    benchprobe::FirstPaintApplication application(programArgc, programArgv, sinceMain);

    // The offscreen platform has no notification area: one is assumed, so that the hub goes
    // to the tray as it does on a desktop.
    CSplitKeyboardWare::AssumeTrayHostForTesting(true);
    Script script;
    if (mode == "hidden") {
        tellMemoryLater();
    } else {
        application.WatchFirstPaint(mode == "page" ? isPage : isHub,
                                    [mode, rounds, &script, counter](QWidget* window) {
                                        // For a profile of the start alone.
                                        if (qEnvironmentVariableIsSet("TOLVARN_PROBE_END_AT_PAINT"))
                                            std::_Exit(0);
                                        if (mode == "page") {
                                            tellMemoryLater();
                                            return;
                                        }
                                        QWidget* hub = window;
                                        if (mode == "poll") {
                                            watchStatusTab(hub, rounds, *counter);
                                            return;
                                        }
                                        if (mode == "pages") {
                                            addRound(script, hub, "tray-rss-kib");
                                            for (int round = 0; round < rounds; ++round)
                                                addRound(script, hub, "cycle-rss-kib");
                                            script.Then(0, [] { std::_Exit(0); });
                                            script.Run();
                                            return;
                                        }
                                        if (mode == "tray")
                                            platform::PostCommand(hub, IDC_HUB_TO_TRAY);
                                        tellMemoryLater();
                                    });
    }
    platform::setPrompts(std::make_shared<platform::QtPrompts>());
    CDorlaniteApp theApp;
    return theApp.Run();
}
