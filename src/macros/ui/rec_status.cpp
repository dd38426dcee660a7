/*
 * Runs the status strip shown during a recording. It moves to the top-left of the primary screen's
 * available area, paints "REC", shows a running clock and offers a STOP button. OnInitDialog posts
 * the clock-start command, so timing begins only once that command is delivered. Each clock tick
 * adds the time since the previous tick to the total. Stopping kills the timer and zeroes the
 * total, and STOP also turns recording off in an open recorder.
 */
#include "macros/ui/rec_status.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/static_counter.h"
#include "macros/ui/macro_edit_look.h"
#include "macros/ui/macro_rec.h"
#include "platform/string_table.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

constexpr UINT IDS_REC = 180;

} // namespace

CRecStatus::CRecStatus(QWidget* parent) : CommandDialog(parent) {
    setObjectName(QStringLiteral("RecStatus"));
    setWindowTitle(QStringLiteral("REC STATUS"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetDragMoves(true);
    m_counter = new CStaticCounter(this);
    m_counter->setObjectName(QStringLiteral("counter"));
    // The counter only displays the time; the user cannot adjust it.
    m_counter->m_bAdjustable = false;
    m_stop = MakeMacroButton(this, IDC_STOP, PNG_STOP, 0, {262, 3, 35, 29}, QStringLiteral("stop"));
    m_commands.on(IDC_STOP, [this](UINT) { OnStop(); });
    m_commands.on(IDC_CLOCK_START, [this](UINT) { OnClockStart(); });
    m_commands.on(IDC_CLOCK_STOP, [this](UINT) { OnClockStop(); });
}

CRecStatus::~CRecStatus() = default;

bool CRecStatus::OnInitDialog() {
    m_background = LoadMacroBackground(PNG_BACKGROUND, QSize(kWidth, kHeight));
    setFixedSize(m_background.size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the strip goes to (0, 0).
    move(screen != nullptr ? screen->availableGeometry().topLeft() : QPoint(0, 0));
    m_counter->setGeometry(68, 3, 192, 32);
    m_counter->SetShowBottomStrip(false);
    platform::PostCommand(this, IDC_CLOCK_START);
    return true;
}

void CRecStatus::OnClockStart() {
    startTime.SetToNow();
    SetTimer(IDT_REC_CLOCK, kClockMs);
}

void CRecStatus::OnTimer(UINT id) {
    if (id != IDT_REC_CLOCK) {
        CommandDialog::OnTimer(id);
        return;
    }
    // Time is summed tick by tick: startTime moves up to each tick. Ticks 100 ms and then 105 ms
    // after the start leave elapsed at 205 ms.
    CPreciseTime now;
    now.SetToNow();
    elapsed += now - startTime;
    startTime = now;
    ShowElapsed();
}

void CRecStatus::ShowElapsed() {
    m_counterText = elapsed.Format();
    m_counter->SetText(m_counterText);
    m_counter->repaint();
}

void CRecStatus::OnClockStop() {
    KillTimer(IDT_REC_CLOCK);
    // The total is zeroed before it is shown, so the counter reads zero after a stop.
    elapsed.SetToZero();
    ShowElapsed();
}

void CRecStatus::OnStop() {
    OnClockStop();
    // Clicking STOP here ends the recording without going through the recorder's own START/STOP.
    if (g_pMacroRec != nullptr)
        g_pMacroRec->SetRecording(false);
}

QString CRecStatus::CounterText() const {
    return m_counter->Text();
}

void CRecStatus::paintEvent(QPaintEvent*) {
    // The stop button gets the background once, at the first paint.
    if (firstErase) {
        firstErase = false;
        m_stop->SetBackground(m_background);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_background);
    QString rec = platform::loadUiString(IDS_REC);
    // An empty string-table entry falls back to the literal "REC".
    if (rec.isEmpty())
        rec = QStringLiteral("REC");
    painter.setFont(MacroPanelFont(32));
    painter.setPen(QColor(255, 0, 0));
    DrawTextFormat(painter, rec, QRect(3, 3, 64, 34), DT_LEFT | DT_TOP | DT_SINGLELINE);
}
