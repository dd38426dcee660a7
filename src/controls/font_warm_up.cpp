#include "controls/font_warm_up.h"

#include <deque>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <optional>
#include <vector>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

namespace {

// The cells asked for by measureFontCellSoon, while a warm-up measures cells.
struct SoonCells {
    std::mutex lock;
    bool measuring = false;
    std::deque<FontCell> cells;
};

SoonCells& soonCells() {
    static SoonCells soon;
    return soon;
}

std::optional<FontCell> takeSoonCell() {
    SoonCells& soon = soonCells();
    const std::scoped_lock guard(soon.lock);
    if (soon.cells.empty())
        return std::nullopt;
    const FontCell cell = soon.cells.front();
    soon.cells.pop_front();
    return cell;
}

void setMeasuring(bool measuring) {
    SoonCells& soon = soonCells();
    const std::scoped_lock guard(soon.lock);
    soon.measuring = measuring;
    soon.cells.clear();
}

} // namespace

void measureFontCellSoon(const FontCell& cell) {
    SoonCells& soon = soonCells();
    const std::scoped_lock guard(soon.lock);
    if (soon.measuring)
        soon.cells.push_back(cell);
}

FontWarmUp::FontWarmUp() {
    setMeasuring(true);
    m_thread = std::thread([this, application = m_application.get_future()]() mutable {
        // Shared by the process: Qt's font database finds it loaded. A failure is Qt's to
        // meet again, and to tell, when it reads the fonts.
        FcInit();
        if (!application.get()) {
            setMeasuring(false);
            return;
        }
        // Qt's font database may be read from any thread. The list of families fills it while
        // holding it, so a window that measures a text meanwhile waits for it rather than
        // reading the fonts a second time.
        installFontSubstitutes();
        QFontDatabase::families();
        MeasureCells();
        // The arrows of the arrow keys are drawn from another face: the faces Qt falls back on
        // are looked up once for the process as well (the engines of each size are each
        // thread's own).
        QFontMetrics(makeFont(12, 700, QStringLiteral("Arial")))
            .horizontalAdvance(QStringLiteral("Ab1 \u25B2\u25C0"));
    });
}

void FontWarmUp::MeasureCells() {
    // The cells most texts are drawn in are measured once for the process (makeFont keeps
    // them): the skinned buttons' captions and the windows' status lines, smallest first, and
    // before them any the first window asked for.
    const QByteArray face = uiFontFace().toLatin1();
    std::vector<FontCell> planned;
    for (const int height : {12, 16, 20}) {
        planned.push_back({height, 700, face.constData()});
        planned.push_back({height, 700, "Arial"});
    }
    std::size_t next = 0;
    for (;;) {
        std::optional<FontCell> cell = takeSoonCell();
        if (!cell && next < planned.size())
            cell = planned[next++];
        if (!cell)
            break;
        makeFont(*cell);
    }
    setMeasuring(false);
}

FontWarmUp::~FontWarmUp() {
    if (!m_told)
        m_application.set_value(false);
    m_thread.join();
}

void FontWarmUp::ApplicationReady() {
    if (m_told)
        return;
    m_told = true;
    m_application.set_value(true);
}
