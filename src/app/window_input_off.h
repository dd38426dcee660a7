#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// While it lives, one window takes no input: mouse, wheel, key and touch events for the
// window and its widgets, and a close from the window system, are dropped, as a window the
// system has switched off. Other windows, its child windows among them, take input as ever.
// The window keeps its look and its widgets their own enabled state.
class WindowInputOff : public QObject {
public:
    explicit WindowInputOff(QWidget& window);
    ~WindowInputOff() override;
    WindowInputOff(const WindowInputOff&) = delete;
    WindowInputOff& operator=(const WindowInputOff&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsInTheWindow(const QObject& watched) const;

    QPointer<QWidget> m_window;
};
