#include "platform/ui/after_first_paint.h"

#include "platform/clock.h"

#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform {
namespace {

// A widget painted in a window that is seen: not one of one pixel, nor one kept off the
// screen (the hub making way for the one device's page). The window under the widgets may get
// a paint event of its own; the widgets' paint follows it.
bool isSeen(const QWidget& widget) {
    const QWidget* window = widget.window();
    if (window->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    const QSize size = window->size();
    return size.width() > 1 || size.height() > 1;
}

// One call waiting for the first paint: a child of its context, so that deleting either drops
// the call.
class FirstPaintCall : public QObject {
public:
    FirstPaintCall(QObject* context, std::function<void()> call, std::chrono::milliseconds latest)
        : QObject(context), m_call(std::move(call)) {
        QTimer::singleShot(Clock::scaled(latest), this, [this] { RunUnlessShown(); });
    }
    ~FirstPaintCall() override;

    // From the event loop, so after the painted window was handed to the window system.
    void RunSoon() {
        QMetaObject::invokeMethod(
            this, [this] { Run(); }, Qt::QueuedConnection);
    }

private:
    // The latest time is for a window that is not shown: one on screen is painted, however
    // late a loaded machine gets to it, and its call waits for that paint.
    void RunUnlessShown() {
        const QObject* context = parent();
        if (context != nullptr && context->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(context);
            if (widget->isVisible() && !widget->window()->isMinimized() && isSeen(*widget))
                return;
        }
        Run();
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
};

// Watches every event of the application while calls wait for a paint: one filter for all of
// them, since every event of the start passes through it.
class FirstPaintWatch : public QObject {
public:
    // Made when first asked for, a child of the application: it goes with it.
    static FirstPaintWatch& Instance() {
        if (watch() == nullptr)
            watch() = new FirstPaintWatch(QCoreApplication::instance());
        return *watch();
    }
    static FirstPaintWatch* Existing() { return watch(); }

    void Add(FirstPaintCall* call) {
        if (m_waiting.empty())
            QCoreApplication::instance()->installEventFilter(this);
        m_waiting.push_back(call);
    }

    // A call that ran or was dropped; the filter goes with the last.
    void Remove(FirstPaintCall* call) {
        std::erase(m_waiting, call);
        // Also while the application goes, with its children.
        QCoreApplication* application = QCoreApplication::instance();
        if (m_waiting.empty() && application != nullptr)
            application->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            isSeen(*static_cast<QWidget*>(watched))) {
            QCoreApplication::instance()->removeEventFilter(this);
            const std::vector<FirstPaintCall*> painted = std::move(m_waiting);
            m_waiting.clear();
            for (FirstPaintCall* call : painted)
                call->RunSoon();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FirstPaintWatch(QObject* application) : QObject(application) {}

    static QPointer<FirstPaintWatch>& watch() {
        static QPointer<FirstPaintWatch> made;
        return made;
    }

    std::vector<FirstPaintCall*> m_waiting;
};

FirstPaintCall::~FirstPaintCall() {
    if (FirstPaintWatch* watch = FirstPaintWatch::Existing())
        watch->Remove(this);
}

} // namespace

QPointer<QObject> runAfterFirstPaint(QObject* context, std::function<void()> call,
                                     std::chrono::milliseconds latest) {
    auto* waiting = new FirstPaintCall(context, std::move(call), latest);
    FirstPaintWatch::Instance().Add(waiting);
    return waiting;
}

} // namespace platform
