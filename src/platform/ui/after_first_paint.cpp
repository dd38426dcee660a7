#include "platform/ui/after_first_paint.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform {
namespace {

// Watches every event of the application until the first paint; then, from the event loop
// (so after the painted window was handed to the window system), runs the call and goes.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QObject* context, std::function<void()> call, std::chrono::milliseconds latest)
        : QObject(context), m_call(std::move(call)) {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(Clock::scaled(latest), this, [this] { Run(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted && !IsOutOfSight(watched)) {
            m_painted = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { Run(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A window of one pixel, or kept off the screen (the hub making way for the one device's
    // page), is not seen.
    static bool IsOutOfSight(QObject* watched) {
        if (!watched->isWidgetType())
            return false;
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window->testAttribute(Qt::WA_DontShowOnScreen))
            return true;
        const QSize size = window->size();
        return size.width() <= 1 && size.height() <= 1;
    }

    void Run() {
        if (!m_call)
            return;
        const std::function<void()> call = std::move(m_call);
        m_call = nullptr;
        deleteLater();
        call();
    }

    std::function<void()> m_call;
    bool m_painted = false;
};

} // namespace

QPointer<QObject> runAfterFirstPaint(QObject* context, std::function<void()> call,
                                     std::chrono::milliseconds latest) {
    return new FirstPaintWatch(context, std::move(call), latest);
}

} // namespace platform
