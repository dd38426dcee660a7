#pragma once

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QWidget>

namespace testing_widgets {

// A mouse event with the buttons and keys held, delivered as the window system would.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPoint point) {
    sendMouse(widget, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
}
inline void release(QWidget* widget, QPoint point) {
    sendMouse(widget, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}
inline void drag(QWidget* widget, QPoint point, Qt::MouseButtons held = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(widget, QEvent::MouseMove, point, Qt::NoButton, held, modifiers);
}

// A top-level window that has the focus, so that controls in it can take the focus.
inline void showActive(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

// Saves a picture of the widget where a person can look at it.
inline bool saveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(TOLVARN_SCREENSHOT_DIR));
    return widget->grab().save(QStringLiteral(TOLVARN_SCREENSHOT_DIR "/") + name);
}

} // namespace testing_widgets
