// A plain window of the hub's size, the measure for the program's start-up and memory. It
// writes "first-paint-ms <ms since main>" once its first paint has reached the window system,
// then "rss-kib <VmRSS>" a second later, and ends.
#include "first_paint.h"

#include <cstdlib>

#include <QTimer>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    benchprobe::FirstPaintApplication application(argc, argv, sinceMain);
    application.WatchFirstPaint([](const QWidget*) { return true; },
                                [](QWidget*) {
                                    QTimer::singleShot(1000, [] {
                                        benchprobe::tell("rss-kib",
                                                         static_cast<double>(benchprobe::residentKib()));
                                        std::_Exit(0);
                                    });
                                });
    QWidget window;
    window.resize(800, 681);
    window.show();
    return application.exec();
}
