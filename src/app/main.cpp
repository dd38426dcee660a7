// Wires the program's libraries together; everything it does lives in tolvarn_app.
#include "app/dorlanite_app.h"
#include "app/start_up_warm_up.h"
#include "controls/draw_text.h"
#include "platform/ui/qt_prompts.h"

#include <memory>
#include <optional>

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before any other thread touches Qt: Qt takes the first thread that does for the
    // application's, and windows made on another thread take no input.
    QApplication application(argc, argv);
    // A start with no argument shows a window, which waits for what is read ahead; the other
    // starts may end before any of it is needed.
    std::optional<StartUpWarmUp> warmUp;
    if (argc == 1) {
        warmUp.emplace(argv[0]);
        warmUp->ApplicationReady();
    }
    installFontSubstitutes();
    platform::setPrompts(std::make_shared<platform::QtPrompts>());
    CDorlaniteApp theApp;
    const int result = theApp.Run();
    // Ended while the application still stands, whose font database it may be reading.
    warmUp.reset();
    return result;
}
