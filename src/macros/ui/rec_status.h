/*
 * Declares the recording status strip. Its clock state is startTime, which moves to the present on
 * every tick, and elapsed, the running total that both Elapsed() and the counter show.
 */
#pragma once

#include "controls/precise_time.h"
#include "platform/ui/command_dialog.h"

#include <QImage>

class CGdipButton;
class CStaticCounter;
class QPainter;

// The small always-on-top strip that exists while a recording runs: "REC", the time
// recorded so far and a STOP button.
class CRecStatus : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 274;
    // Commands of the STOP button and of the clock; the constructor binds each one to its handler.
    static constexpr UINT IDC_STOP = 3;
    static constexpr UINT IDC_CLOCK_START = 4;
    static constexpr UINT IDC_CLOCK_STOP = 5;
    static constexpr UINT IDC_COUNTER = 1537;
    // OnTimer handles only this timer and passes any other id to CommandDialog.
    static constexpr UINT IDT_REC_CLOCK = 101;
    static constexpr int kClockMs = 100;
    static constexpr UINT PNG_BACKGROUND = 276;
    static constexpr UINT PNG_STOP = 277;
    // Size requested when the background loads; the fixed size then follows the loaded image.
    static constexpr int kWidth = 312;
    static constexpr int kHeight = 38;

    explicit CRecStatus(QWidget* parent = nullptr);
    ~CRecStatus() override;

    void OnClockStart();
    void OnClockStop();
    void OnStop();
    // The counter's text now.
    QString CounterText() const;
    CGdipButton& StopButton() const { return *m_stop; }
    const CPreciseTimeSpan& Elapsed() const { return elapsed; }

protected:
    bool OnInitDialog() override;
    void OnTimer(UINT id) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowElapsed();

    CStaticCounter* m_counter;
    // Time of the last tick, or of the clock start.
    CPreciseTime startTime;
    CPreciseTimeSpan elapsed;
    bool firstErase = true;
    QImage m_background;
    CGdipButton* m_stop;
    // Holds the last text formatted from elapsed and given to the counter.
    QString m_counterText;
};
