// A plain window of the hub's size, the measure for the program's start-up, memory and
// wake-ups.
//
//   tolvarn-bare-window          writes "first-paint-ms <ms since main>" once its first paint
//                                has reached the window system, then "rss-kib <VmRSS>" a
//                                second later, and ends
//   tolvarn-bare-window --stay   writes "shown" on its error output once it is on screen and
//                                then only runs Qt's event loop, until it is ended
#include "first_paint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QTimer>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    benchprobe::FirstPaintApplication application(argc, argv, sinceMain);
    if (!stay) {
        application.WatchFirstPaint([](const QWidget*) { return true; },
                                    [](QWidget*) {
                                        QTimer::singleShot(1000, [] {
                                            benchprobe::tell("rss-kib",
                                                             static_cast<double>(benchprobe::residentKib()));
                                            std::_Exit(0);
                                        });
                                    });
    }
    QWidget window;
    window.resize(800, 681);
    window.show();
    if (stay) {
        QTimer::singleShot(0, &window, [] {
            std::fputs("shown\n", stderr);
            std::fflush(stderr);
        });
    }
    return application.exec();
}
