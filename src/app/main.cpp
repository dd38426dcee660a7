// Wires the program's libraries together; everything it does lives in tolvarn_app.
#include "app/dorlanite_app.h"
#include "controls/draw_text.h"
#include "platform/ui/qt_prompts.h"

#include <memory>

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    installFontSubstitutes();
    platform::setPrompts(std::make_shared<platform::QtPrompts>());
    CDorlaniteApp theApp;
    return theApp.Run();
}
