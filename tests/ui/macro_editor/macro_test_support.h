#pragma once

#include "macros/macro_event.h"
#include "macros/macro_list.h"
#include "platform/app_ini.h"

#include <functional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace macrotest {

// The settings the macro windows read, at their defaults, and an empty macro list.
inline void resetMacroSettings() {
    theMacros.clear();
    g_AppIni.KeyMacroRecord = 122;     // F11
    g_AppIni.KeyMousePosCapture = 121; // F10
    g_AppIni.RecOptions = 0xB7;
    g_AppIni.RecEventTimeInterval = 20;
    g_AppIni.RecMouseDistance = 10;
    g_AppIni.DelayTime = 33;
    g_AppIni.GameWidth = 1920;
    g_AppIni.GameHeight = 1080;
    g_AppIni.Exchange(true);
}

// Runs step once the next modal dialog's loop is running.
inline void whenModal(std::function<void()> step) {
    QTimer::singleShot(0, qApp, std::move(step));
}

inline bool saveScreenshot(const QImage& picture, const char* name) {
    QDir().mkpath(QStringLiteral(TOLVARN_SCREENSHOT_DIR));
    return picture.save(QStringLiteral(TOLVARN_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name)));
}

inline MacroEvent key(int code, int flags) {
    return MacroEvent::key(code, flags);
}
inline MacroEvent mouse(int x, int y, std::uint32_t flags) {
    return MacroEvent::mouse(x, y, static_cast<std::int32_t>(flags));
}
inline MacroEvent delay(int ms) {
    return MacroEvent::delay(ms);
}

} // namespace macrotest
