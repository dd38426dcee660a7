#include "controls/font_warm_up.h"

#include <chrono>
#include <condition_variable>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <vector>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

namespace {

// How long the warm-up waits, once the fonts are read, to hear of the first window before it
// measures the cells most texts are drawn in.
constexpr auto kFirstWindowWait = std::chrono::milliseconds(50);

// What the warm-up under way has heard of the first window.
struct FirstWindowFonts {
    std::mutex lock;
    std::condition_variable told;
    bool warming = false;
    bool known = false;
    std::vector<FontCell> cells;
};

FirstWindowFonts& firstWindowFonts() {
    static FirstWindowFonts fonts;
    return fonts;
}

void setWarming(bool warming) {
    FirstWindowFonts& fonts = firstWindowFonts();
    const std::scoped_lock guard(fonts.lock);
    fonts.warming = warming;
    fonts.known = false;
    fonts.cells.clear();
}

// The first window's own cells, once they are known or the wait is over.
std::vector<FontCell> waitForFirstWindowCells() {
    FirstWindowFonts& fonts = firstWindowFonts();
    std::unique_lock guard(fonts.lock);
    fonts.told.wait_for(guard, kFirstWindowWait, [&fonts] { return fonts.known; });
    return fonts.cells;
}

void measureCells() {
    // Each size measured takes a font engine, whose set-up asks the font configuration for
    // its rendering options: the first window's own cells come first, once the devices are
    // found. Then the cells most texts are drawn in are measured once for the process
    // (makeFont keeps them): the skinned buttons' captions and the windows' status lines.
    for (const FontCell& cell : waitForFirstWindowCells())
        makeFont(cell);
    setWarming(false);
    const QString face = uiFontFace();
    for (const int cell : {12, 16, 20}) {
        makeFont(cell, 700, face);
        makeFont(cell, 700, QStringLiteral("Arial"));
    }
}

} // namespace

void firstWindowFontCellsKnown(std::span<const FontCell> cells) {
    FirstWindowFonts& fonts = firstWindowFonts();
    {
        const std::scoped_lock guard(fonts.lock);
        if (!fonts.warming || fonts.known)
            return;
        fonts.known = true;
        fonts.cells.assign(cells.begin(), cells.end());
    }
    fonts.told.notify_all();
}

FontWarmUp::FontWarmUp() {
    setWarming(true);
    m_thread = std::thread([application = m_application.get_future()]() mutable {
        // Shared by the process: Qt's font database finds it loaded. A failure is Qt's to
        // meet again, and to tell, when it reads the fonts.
        FcInit();
        if (!application.get()) {
            setWarming(false);
            return;
        }
        // Qt's font database may be read from any thread. The list of families fills it while
        // holding it, so a window that measures a text meanwhile waits for it rather than
        // reading the fonts a second time.
        installFontSubstitutes();
        QFontDatabase::families();
        measureCells();
        // The arrows of the arrow keys are drawn from another face: the faces Qt falls back on
        // are looked up once for the process as well (the engines of each size are each
        // thread's own).
        QFontMetrics(makeFont(12, 700, QStringLiteral("Arial")))
            .horizontalAdvance(QStringLiteral("Ab1 \u25B2\u25C0"));
    });
}

FontWarmUp::~FontWarmUp() {
    if (!m_told)
        m_application.set_value(false);
    // Not waited for: a start that ends soon does not wait to hear of its first window.
    firstWindowFontCellsKnown({});
    m_thread.join();
}

void FontWarmUp::ApplicationReady() {
    if (m_told)
        return;
    m_told = true;
    m_application.set_value(true);
}
