#pragma once

#include "controls/text_progress_ctrl_layout.h"

#include <cstdint>

#include <QString>
#include <QWidget>

// A progress bar that paints itself: a solid bar and background with a text over both, in
// one colour over the bar and another over the background. It keeps its own range,
// position, step and colours. Owners drive it through the methods below or, by number,
// through Message(). Calls must come from the control's own thread.
class CTextProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    // Results as the messages give them: old values, ranges packed as low/high 16 bits.
    UINT SetRange(int minimum, int maximum);
    UINT SetRange32(int minimum, int maximum) { return SetRange(minimum, maximum); }
    // The minimum or the maximum; range, when given, gets both.
    int GetRange(bool minimum, textprogress::PBRANGE* range = nullptr) const;
    int SetPos(int position);
    int DeltaPos(int increment) { return SetPos(m_state.position + increment); }
    int GetPos() const { return m_state.position; }
    int SetStep(int step);
    int StepIt();

    COLORREF SetBarColor(COLORREF colour) { return SetColour(m_state.barColour, colour); }
    COLORREF SetBkColor(COLORREF colour) { return SetColour(m_state.backgroundColour, colour); }
    COLORREF SetTextColor(COLORREF colour) { return SetColour(m_state.textColour, colour); }
    COLORREF SetBarTextColor(COLORREF colour) { return SetColour(m_state.barTextColour, colour); }
    // CLR_DEFAULT resolved to the system colours.
    COLORREF GetBarColor() const;
    COLORREF GetBkColor() const;
    COLORREF GetTextColor() const;
    COLORREF GetBarTextColor() const;

    bool SetShowPercent(bool show);
    int SetTextAlign(int align);
    // Switches to the counting text; on: the block runs one unit per period.
    bool SetMarquee(bool on, int periodMs);
    int SetMarqueeWidth(int percent);
    void SetVertical(bool vertical);

    // The window text shown before the number.
    void SetWindowText(const QString& text);
    const QString& WindowText() const { return m_windowText; }
    // What the bar shows now.
    QString DisplayText() const { return textprogress::barText(m_state, m_windowText); }
    const textprogress::State& State() const { return m_state; }

    // The messages by number; 0 for one the control does not handle. A pointer argument
    // (PBM_GETRANGE's lParam) is the caller's, as a window message carries it.
    std::intptr_t Message(UINT message, std::uintptr_t wParam, std::intptr_t lParam);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    COLORREF SetColour(COLORREF& member, COLORREF colour);
    void RepaintNow();
    COLORREF Resolved(COLORREF colour, int role) const;

    textprogress::State m_state;
    QString m_windowText;
    int m_marqueeTimer = 0;
};
