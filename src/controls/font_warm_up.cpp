#include "controls/font_warm_up.h"

#include "controls/draw_text.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

FontWarmUp::FontWarmUp() {
    m_thread = std::thread([application = m_application.get_future()]() mutable {
        // Shared by the process: Qt's font database finds it loaded. A failure is Qt's to
        // meet again, and to tell, when it reads the fonts.
        FcInit();
        if (!application.get())
            return;
        // Qt's font database may be read from any thread. The list of families fills it while
        // holding it, so a window that measures a text meanwhile waits for it rather than
        // reading the fonts a second time.
        installFontSubstitutes();
        QFontDatabase::families();
        // The cells most texts are drawn in are measured once for the process (makeFont keeps
        // them): the skinned buttons' captions and the windows' status lines, smallest first,
        // as the first window's set-up asks for them.
        const QString face = uiFontFace();
        for (const int cell : {12, 16, 20}) {
            makeFont(cell, 700, face);
            makeFont(cell, 700, QStringLiteral("Arial"));
        }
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
    m_thread.join();
}

void FontWarmUp::ApplicationReady() {
    if (m_told)
        return;
    m_told = true;
    m_application.set_value(true);
}
