#pragma once

#include "controls/draw_text.h"

#include <future>
#include <span>
#include <thread>

// Reads the system's fonts ahead of the first window, on a thread of its own: the font
// configuration, and, once told the application object stands, Qt's font database and the
// sizes most texts are drawn in. The first window's texts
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
    // True once the application stands; false when it never will.
    std::promise<bool> m_application;
    bool m_told = false;
    std::thread m_thread;
};

// The first window is known, with the cells it asks for (none for a window with nothing of its
// own): the warm-up under way measures them first, in that order, then the cells most texts are
// drawn in. Told once; a warm-up not told goes on a moment after the fonts are read. Without a
// warm-up under way, nothing: makeFont measures a cell when asked. Any thread.
void firstWindowFontCellsKnown(std::span<const FontCell> cells);
