// Wires the program's libraries together; everything it does lives in tolvarn_app.
#include "app/dorlanite_app.h"
#include "controls/draw_text.h"
#include "controls/font_warm_up.h"
#include "platform/ui/qt_prompts.h"

#include <memory>
#include <optional>

#include <QApplication>

int main(int argc, char* argv[]) {
    // A start with no argument shows a window, whose texts need the fonts; the other starts
    // may end before any text is drawn.
    std::optional<FontWarmUp> fonts;
    if (argc == 1)
        fonts.emplace();
    QApplication application(argc, argv);
    if (fonts)
        fonts->ApplicationReady();
    installFontSubstitutes();
    platform::setPrompts(std::make_shared<platform::QtPrompts>());
    CDorlaniteApp theApp;
    const int result = theApp.Run();
    // Ended while the application still stands, whose font database it may be reading.
    fonts.reset();
    return result;
}
