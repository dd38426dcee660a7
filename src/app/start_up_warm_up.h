#pragma once

#include "controls/font_warm_up.h"
#include "platform/resource_images.h"
#include "platform/settings_read_ahead.h"

#include <optional>
#include <thread>

// What a start that shows a window reads ahead, on threads of its own: the fonts, the settings
// files the start reads, the program's icon, its string tables, and the session bus, which Qt's
// accessibility waits for when the first window is shown (and which, where there is none,
// libdbus looks for by starting a program). Made once the application object stands (Qt takes
// the first thread that touches it for the application's), and gone before it.
class StartUpWarmUp {
public:
    // programPath: argv[0]; as Qt does, the application is named by its file name.
    explicit StartUpWarmUp(const char* programPath);
    ~StartUpWarmUp();
    StartUpWarmUp(const StartUpWarmUp&) = delete;
    StartUpWarmUp& operator=(const StartUpWarmUp&) = delete;

    void ApplicationReady();

private:
    FontWarmUp m_fonts;
    platform::SettingsReadAhead m_settings;
    std::optional<platform::IconReadAhead> m_icon;
    std::thread m_strings;
    std::thread m_sessionBus;
};
