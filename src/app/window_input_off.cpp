/*
 * Drops a single window's user input with an application-wide event filter. Each event is matched
 * to the window either through its QWindow handle or through a widget's top-level window. The
 * QPointer stops the matching once the window is deleted.
 */
#include "app/window_input_off.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

WindowInputOff::WindowInputOff(QWidget& window) : m_window(&window) {
    QApplication::instance()->installEventFilter(this);
}

WindowInputOff::~WindowInputOff() {
    QApplication::instance()->removeEventFilter(this);
}

bool WindowInputOff::IsInTheWindow(const QObject& watched) const {
    if (m_window.isNull())
        return false;
    // Events sent to the native window rather than to a widget are matched against the window's
    // handle.
    if (watched.isWindowType())
        return &watched == m_window->windowHandle();
    if (!watched.isWidgetType())
        return false;
    // Widgets are matched by their top-level window, so a separate top-level window never matches
    // and keeps its input.
    return static_cast<const QWidget&>(watched).window() == m_window.data();
}

bool WindowInputOff::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // Returning true drops the event before it reaches the window.
        return IsInTheWindow(*watched);
    case QEvent::Close:
        // The program itself may still close the window; the user cannot.
        return event->spontaneous() && IsInTheWindow(*watched);
    default:
        return false;
    }
}
