#include "platform/ui/qt_prompts.h"

#include "platform/ui/open_file_dialog.h"
#include "platform/worker.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <QUrl>

namespace platform {
namespace {

const QString kCaption = QStringLiteral("TolvarnControlCenter");
// How often a waiting worker looks whether it has been cancelled.
constexpr int kCancelPollMs = 20;

// Runs ask on the user-interface thread and returns its result. A worker waits for the
// answer only while it is not cancelled: its owner cancels it before joining it on the
// user-interface thread, which then cannot ask; the question is dropped instead.
template <typename Result>
Result onUiThread(std::function<Result()> ask, Result whenNoUi) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || qobject_cast<QApplication*>(application) == nullptr)
        return whenNoUi;
    if (QThread::currentThread() == application->thread())
        return ask();

    struct Pending {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        bool abandoned = false;
        Result result;
    };
    auto pending = std::make_shared<Pending>();
    pending->result = whenNoUi;
    QMetaObject::invokeMethod(
        application,
        [pending, ask = std::move(ask)] {
            {
                const std::lock_guard lock(pending->mutex);
                if (pending->abandoned)
                    return;
            }
            Result result = ask();
            const std::lock_guard lock(pending->mutex);
            pending->result = std::move(result);
            pending->done = true;
            pending->answered.notify_all();
        },
        Qt::QueuedConnection);

    const Worker* worker = Worker::current();
    std::unique_lock lock(pending->mutex);
    while (!pending->done) {
        if (worker != nullptr && worker->cancelled()) {
            pending->abandoned = true;
            return whenNoUi;
        }
        pending->answered.wait_for(lock, std::chrono::milliseconds(kCancelPollMs));
    }
    return pending->result;
}

QMessageBox::StandardButtons standardButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::None:
        return QMessageBox::NoIcon;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

PromptAnswer answerOf(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        return PromptAnswer::Cancel;
    }
}

// What a box closed without a choice answers.
PromptAnswer dismissed(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoDefaultNo:
        return PromptAnswer::No;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
        return PromptAnswer::Cancel;
    }
    return PromptAnswer::Cancel;
}

} // namespace

bool isWebAddress(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

PromptAnswer QtPrompts::message(const QString& text, PromptButtons buttons, PromptIcon icon) {
    // The question is copied: a cancelled worker stops waiting while it may still be open.
    return onUiThread<PromptAnswer>(
        [text, buttons, icon] {
            QMessageBox box(boxIcon(icon), kCaption, text, standardButtons(buttons),
                            QApplication::activeWindow());
            // Texts may come from a device or a file: never read them as markup.
            box.setTextFormat(Qt::PlainText);
            if (buttons == PromptButtons::YesNoDefaultNo)
                box.setDefaultButton(QMessageBox::No);
            const int button = box.exec();
            return button == 0 ? dismissed(buttons) : answerOf(button);
        },
        dismissed(buttons));
}

QString QtPrompts::openFileName(const QString& title, const QString& folder, const QString& filter) {
    return onUiThread<QString>(
        [title, folder, filter] {
            return OpenFileDialog::Choose(QApplication::activeWindow(), title, folder, filter);
        },
        {});
}

QString QtPrompts::saveFileName(const QString& title, const QString& suggestedPath, const QString& filter) {
    return onUiThread<QString>(
        [title, suggestedPath, filter] {
            return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedPath, filter);
        },
        {});
}

bool QtPrompts::openUrl(const QString& url) {
    if (!isWebAddress(url))
        return false;
    return onUiThread<bool>([url] { return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)); }, false);
}

} // namespace platform
