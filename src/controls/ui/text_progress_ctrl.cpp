/*
 * Implements a progress bar with text whose state lives in a textprogress state value: clamping,
 * stepping, the bar's parts and the text's origin come from the textprogress helpers, while this
 * class stores the values, resolves the colours and paints. Setters return the earlier value, and
 * most repaint at once when visible; SetRange and SetStep do not repaint. Message dispatches
 * progress-bar message codes to the same setters and getters. Marquee mode runs a timer that moves
 * the position one unit per tick, turning at the minimum and the upper bound, with a direction
 * shared by the whole process.
 */
#include "controls/ui/text_progress_ctrl.h"

#include "platform/clock.h"
#include "platform/language.h"

#include <QPainter>
#include <QPalette>
#include <QTimerEvent>

using namespace textprogress;

namespace {

// One direction for every marquee bar of the process.
int g_marqueeDirection = +1;

// Colour channels are taken one by one; the result is opaque.
QColor toColor(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// The alpha of the palette colour is dropped.
COLORREF fromColor(const QColor& colour) {
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()),
               static_cast<BYTE>(colour.blue()));
}

} // namespace

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The face depends on the interface language; the size is fixed at 12 pixels.
    QFont face(GetUiLangId() == platform::LANGID_KOREAN ? QStringLiteral("Visitor TT2 BRK")
                                                        : QStringLiteral("Arial"));
    face.setPixelSize(12);
    setFont(face);
}

// Returns one end, chosen by minimum; both ends go into range when one is given.
int CTextProgressCtrl::GetRange(bool minimum, textprogress::PBRANGE* range) const {
    if (range != nullptr) {
        range->iLow = m_state.minimum;
        range->iHigh = m_state.maximum;
    }
    return minimum ? m_state.minimum : m_state.maximum;
}

UINT CTextProgressCtrl::SetRange(int minimum, int maximum) {
    // The old range comes back packed into one UINT; the position is not clamped to the new range
    // until the next SetPos.
    const UINT old = packRange(m_state.minimum, m_state.maximum);
    m_state.minimum = minimum;
    m_state.maximum = maximum;
    return old;
}

int CTextProgressCtrl::SetPos(int position) {
    const int old = m_state.position;
    // Repaints even when the clamped position equals the old one.
    m_state.position = clampPosition(m_state, position);
    RepaintNow();
    return old;
}

int CTextProgressCtrl::SetStep(int step) {
    const int old = m_state.step;
    m_state.step = step;
    return old;
}

int CTextProgressCtrl::StepIt() {
    const int old = m_state.position;
    // Returns the position before the step, not after.
    SetPos(steppedPosition(m_state));
    return old;
}

COLORREF CTextProgressCtrl::Resolved(COLORREF colour, int role) const {
    // CLR_DEFAULT means the palette's colour for the role, so a default bar colour follows
    // Highlight.
    if (colour != CLR_DEFAULT)
        return colour;
    return fromColor(palette().color(static_cast<QPalette::ColorRole>(role)));
}

COLORREF CTextProgressCtrl::GetBarColor() const {
    return Resolved(m_state.barColour, QPalette::Highlight);
}
COLORREF CTextProgressCtrl::GetBkColor() const {
    return Resolved(m_state.backgroundColour, QPalette::Button);
}
COLORREF CTextProgressCtrl::GetTextColor() const {
    return Resolved(m_state.textColour, QPalette::WindowText);
}
COLORREF CTextProgressCtrl::GetBarTextColor() const {
    return Resolved(m_state.barTextColour, QPalette::Window);
}

// Returns the stored value before the change, which may be CLR_DEFAULT rather than a resolved
// colour.
COLORREF CTextProgressCtrl::SetColour(COLORREF& member, COLORREF colour) {
    const COLORREF old = member;
    member = colour;
    RepaintNow();
    return old;
}

bool CTextProgressCtrl::SetShowPercent(bool show) {
    const bool old = m_state.showPercent;
    m_state.showPercent = show;
    RepaintNow();
    return old;
}

int CTextProgressCtrl::SetTextAlign(int align) {
    const int old = m_state.textAlign;
    m_state.textAlign = align;
    RepaintNow();
    return old;
}

bool CTextProgressCtrl::SetMarquee(bool on, int periodMs) {
    // Marquee mode turns the percent text off; the old timer is stopped first, so at most one
    // timer runs.
    m_state.showPercent = false;
    if (m_marqueeTimer != 0) {
        killTimer(m_marqueeTimer);
        m_marqueeTimer = 0;
    }
    m_state.marquee = on;
    if (on)
        m_marqueeTimer = startTimer(platform::Clock::scaledMs(periodMs > 0 ? periodMs : 1));
    RepaintNow();
    // Returns the requested state, not the earlier one.
    return on;
}

int CTextProgressCtrl::SetMarqueeWidth(int percent) {
    m_state.marqueeWidth = percent;
    RepaintNow();
    return percent;
}

void CTextProgressCtrl::SetVertical(bool vertical) {
    m_state.vertical = vertical;
    RepaintNow();
}

void CTextProgressCtrl::SetWindowText(const QString& text) {
    m_windowText = text;
    RepaintNow();
}

void CTextProgressCtrl::RepaintNow() {
    // A synchronous repaint; a hidden control skips it and is painted when shown.
    if (isVisible())
        repaint();
}

void CTextProgressCtrl::timerEvent(QTimerEvent* event) {
    // Ignores other timers and ticks that arrive after the marquee stopped.
    if (event->timerId() != m_marqueeTimer || m_marqueeTimer == 0)
        return;
    const int position = m_state.position;
    // The direction is shared, so one bar reaching its upper bound flips it to -1 for every
    // marquee bar at once.
    if (g_marqueeDirection > 0 && position >= upperBound(m_state))
        g_marqueeDirection = -1;
    else if (g_marqueeDirection < 0 && position <= m_state.minimum)
        g_marqueeDirection = +1;
    SetPos(position + g_marqueeDirection);
}

void CTextProgressCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const std::optional<Parts> parts = barParts(m_state, rect());
    // Without parts nothing is painted, not even the background.
    if (!parts)
        return;
    const QColor bar = toColor(GetBarColor());
    const QColor background = toColor(GetBkColor());
    const QColor text = toColor(GetTextColor());
    const QColor barText = toColor(GetBarTextColor());

    if (parts->before)
        painter.fillRect(*parts->before, background);
    painter.fillRect(parts->bar, bar);
    if (parts->after)
        painter.fillRect(*parts->after, background);

    const QString shown = DisplayText();
    // Without text only the bar and background show.
    if (shown.isEmpty())
        return;
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int along = metrics.horizontalAdvance(shown);
    const int across = metrics.height();
    // The origin is placed from the text's extent along and across the bar.
    const QPoint origin = textOrigin(m_state, rect(), along, across);

    // The same text three times, each clipped to one part, so that its colour changes
    // exactly where it crosses the edge of the bar.
    const auto draw = [&](const QRect& clip, const QColor& colour) {
        painter.save();
        painter.setClipRect(clip.intersected(rect()));
        painter.setPen(colour);
        if (m_state.vertical) {
            // Vertically the painter turns -90 degrees about the origin, so the text reads from
            // bottom to top.
            painter.translate(origin);
            painter.rotate(-90);
            painter.drawText(QRect(0, 0, along, across), Qt::AlignLeft | Qt::AlignTop, shown);
        } else {
            painter.drawText(QRect(origin, QSize(along, across)), Qt::AlignLeft | Qt::AlignTop, shown);
        }
        painter.restore();
    };
    if (parts->before)
        draw(*parts->before, text);
    draw(parts->bar, barText);
    if (parts->after)
        draw(*parts->after, text);
}

std::intptr_t CTextProgressCtrl::Message(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
    // The word parameter is truncated to int.
    const auto word = [](std::uintptr_t value) { return static_cast<int>(value); };
    const auto colour = [](std::intptr_t value) { return static_cast<COLORREF>(value); };
    switch (message) {
    case PBM_SETRANGE:
        // Both ends are unsigned 16-bit fields of lParam: 0x00640000 gives 0..100, and no end can
        // be negative.
        return SetRange(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
    case PBM_SETPOS:
        return SetPos(word(wParam));
    case PBM_DELTAPOS:
        return DeltaPos(word(wParam));
    case PBM_SETSTEP:
        return SetStep(word(wParam));
    case PBM_STEPIT:
        return StepIt();
    case PBM_SETRANGE32:
        return SetRange32(word(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        // A nonzero wParam asks for the minimum.
        return GetRange(wParam != 0, reinterpret_cast<PBRANGE*>(lParam));
    case PBM_GETPOS:
        return GetPos();
    case PBM_SETBARCOLOR:
        return SetBarColor(colour(lParam));
    case PBM_SETBKCOLOR:
        return SetBkColor(colour(lParam));
    case PBM_GETBKCOLOR:
        return GetBkColor();
    case PBM_GETBARCOLOR:
        return GetBarColor();
    case PBM_SETMARQUEE:
        SetMarquee(wParam != 0, static_cast<int>(lParam));
        // Returns wParam as given, whatever the timer's state.
        return static_cast<std::intptr_t>(wParam);
    case PBM_SETTEXTCOLOR:
        return SetTextColor(colour(lParam));
    case PBM_GETTEXTCOLOR:
        return GetTextColor();
    case PBM_SETBARTEXTCOLOR:
        return SetBarTextColor(colour(lParam));
    case PBM_GETBARTEXTCOLOR:
        return GetBarTextColor();
    case PBM_SETSHOWPERCENT:
        return SetShowPercent(wParam != 0);
    case PBM_SETTEXTALIGN:
        return SetTextAlign(word(wParam));
    case PBM_SETMARQUEEWIDTH:
        return SetMarqueeWidth(word(wParam));
    default:
        // Unknown codes return 0.
        return 0;
    }
}
