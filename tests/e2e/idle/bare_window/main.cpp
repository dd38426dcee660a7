// A window and Qt's event loop, nothing else; says "shown" once it is on screen.
#include <cstdio>

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QTimer::singleShot(0, &window, [] {
        std::fputs("shown\n", stderr);
        std::fflush(stderr);
    });
    return application.exec();
}
