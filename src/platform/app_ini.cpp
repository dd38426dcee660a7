/*
 * Holds the program's one set of macro-tool settings and moves all 23 through one table:
 * ExchangeAll pairs each key with its default, and Exchange wraps that table between Begin and
 * End. The constructor runs the table as a load before any store is read, which fills every member
 * with its default.
 */
#include "platform/app_ini.h"

#include <QGuiApplication>
#include <QScreen>

CAppIni g_AppIni;

namespace {

QSize virtualScreenSize() {
    // g_AppIni is built before any application object exists, so this returns an empty size at
    // that point and the fallback 1920 by 1080 is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->virtualSize() : QSize();
}

} // namespace

CAppIni::CAppIni() {
    // The defaults, until the store is loaded.
    ExchangeAll(false);
}

CAppIni::~CAppIni() = default;

std::int32_t CAppIni::DefaultGameWidth() {
    const int width = virtualScreenSize().width();
    // An empty QSize has width -1, so it falls to kFallbackScreenWidth too.
    return width > 0 ? width : kFallbackScreenWidth;
}

std::int32_t CAppIni::DefaultGameHeight() {
    const int height = virtualScreenSize().height();
    return height > 0 ? height : kFallbackScreenHeight;
}

bool CAppIni::Exchange(bool save) {
    const bool readable = Begin();
    ExchangeAll(save);
    const bool written = End();
    // Begin and End run on both paths; a load reports Begin's result and a save reports End's.
    return save ? written : readable;
}

void CAppIni::ExchangeAll(bool save) {
    ExchangeInt(save, QStringLiteral("MacroOptions"), &MacroOptions, 136);
    ExchangeInt(save, QStringLiteral("RecOptions"), &RecOptions, 183);
    ExchangeInt(save, QStringLiteral("EditOptions"), &EditOptions, 0);
    ExchangeInt(save, QStringLiteral("HangulKeyboard"), &HangulKeyboard, 0);
    ExchangeInt(save, QStringLiteral("GameWidth"), &GameWidth, DefaultGameWidth());
    ExchangeInt(save, QStringLiteral("GameHeight"), &GameHeight, DefaultGameHeight());
    ExchangeInt(save, QStringLiteral("WindowSX"), &WindowSX, 100);
    ExchangeInt(save, QStringLiteral("WindowSY"), &WindowSY, 100);
    ExchangeInt(save, QStringLiteral("DebugSX"), &DebugSX, 200);
    ExchangeInt(save, QStringLiteral("DebugSY"), &DebugSY, 200);
    ExchangeInt(save, QStringLiteral("StatusSX"), &StatusSX, 300);
    ExchangeInt(save, QStringLiteral("StatusSY"), &StatusSY, 300);
    ExchangeInt(save, QStringLiteral("EventDelay"), &EventDelay, 33);
    ExchangeInt(save, QStringLiteral("KeyMacroRun"), &KeyMacroRun, 123);
    ExchangeInt(save, QStringLiteral("KeyMacroRecord"), &KeyMacroRecord, 122);
    ExchangeInt(save, QStringLiteral("KeyMousePosCapture"), &KeyMousePosCapture, 121);
    ExchangeInt(save, QStringLiteral("KeyMacroColorStart"), &KeyMacroColorStart, 120);
    ExchangeInt(save, QStringLiteral("KeyMacroColorStop"), &KeyMacroColorStop, 119);
    ExchangeInt(save, QStringLiteral("RecMouseDistance"), &RecMouseDistance, 10);
    ExchangeInt(save, QStringLiteral("RecEventTimeInterval"), &RecEventTimeInterval, 20);
    ExchangeInt(save, QStringLiteral("SequenceStart"), &SequenceStart, 1000);
    ExchangeInt(save, QStringLiteral("MacroSel"), &MacroSel, 0);
    ExchangeInt(save, QStringLiteral("DelayTime"), &DelayTime, 33);
    // Only after a load: a stored 0 or negative size, such as GameWidth 0, becomes the screen
    // width or 1920.
    if (!save) {
        // Absolute pointer positions are divided by these.
        if (GameWidth <= 0)
            GameWidth = DefaultGameWidth();
        if (GameHeight <= 0)
            GameHeight = DefaultGameHeight();
    }
}
