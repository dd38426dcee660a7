#pragma once

#include "controls/draw_text.h"

#include <future>
#include <thread>

// Reads the system's fonts ahead of the first window, on a thread of its own: the font
// configuration from the program's first instruction (it takes about as long as Qt's
// connection to the window system, which it then overlaps), and, once the application object
// stands, Qt's font database and the sizes most texts are drawn in. The first window's texts
// would otherwise wait for them while the window is set up. Joined when it goes.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // The application object stands: Qt's font database may be read now.
    void ApplicationReady();

private:
    void MeasureCells();

    // True once the application stands; false when it never will.
    std::promise<bool> m_application;
    bool m_told = false;
    std::thread m_thread;
};

// Asks the warm-up under way, where there is one, to measure this cell next, before the cells
// it has not begun: the cells of the first window are known once the devices are found, a
// moment before the window is made. Otherwise nothing: makeFont measures a cell when asked.
// Any thread.
void measureFontCellSoon(const FontCell& cell);
