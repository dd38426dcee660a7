// A plain window, of the hub's size unless told another, the measure for the program's
// start-up, memory and wake-ups.
//
//   tolvarn-bare-window          writes "first-paint-ms <ms since main>" once its first paint
//                                has reached the window system, then "rss-kib <VmRSS>" a
//                                second later, and ends
//   tolvarn-bare-window --stay   writes "shown" on its error output once it is on screen and
//                                then only runs Qt's event loop, until it is ended
//   --size WIDTHxHEIGHT          before either: the window's size, that of the program's
//                                window it is held to
#include "first_paint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QSize>
#include <QTimer>

namespace {

// "800x681"; nothing when the text is not two positive numbers.
QSize sizeFrom(const char* text) {
    char* end = nullptr;
    const long width = std::strtol(text, &end, 10);
    if (end == text || *end != 'x')
        return {};
    const char* heightText = end + 1;
    const long height = std::strtol(heightText, &end, 10);
    if (end == heightText || *end != '\0' || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return {};
    return {static_cast<int>(width), static_cast<int>(height)};
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    QSize size(800, 681);
    bool stay = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stay") == 0) {
            stay = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && sizeFrom(argv[i + 1]).isValid()) {
            size = sizeFrom(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: tolvarn-bare-window [--size WIDTHxHEIGHT] [--stay]\n");
            return 2;
        }
    }
    // Qt is given no argument of ours.
    int qtArgc = 1;
    benchprobe::FirstPaintApplication application(qtArgc, argv, sinceMain);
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
    window.resize(size);
    window.show();
    if (stay) {
        QTimer::singleShot(0, &window, [] {
            std::fputs("shown\n", stderr);
            std::fflush(stderr);
        });
    }
    return application.exec();
}
