/*
 * Implements Prompts with Qt's message boxes, file dialogs and desktop services. Each dialog runs
 * through onUiThread. On the user-interface thread it runs directly. From any other thread the
 * caller is blocked until the user-interface thread has run it. Without a QApplication a fixed
 * fallback is returned. Message results are mapped from Qt's buttons to PromptAnswer. openUrl
 * passes on only http and https addresses that have a host.
 */
#include "platform/qt_prompts.h"

#include <functional>

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <QUrl>

namespace platform {
namespace {

// The title of every message box.
const QString kCaption = QStringLiteral("TolvarnControlCenter");

// Runs ask on the user-interface thread and returns its result.
template <typename Result>
Result onUiThread(const std::function<Result()>& ask, Result whenNoUi) {
    QCoreApplication* application = QCoreApplication::instance();
    // A QCoreApplication without widgets cannot show dialogs, so the fallback answers.
    if (application == nullptr || qobject_cast<QApplication*>(application) == nullptr)
        return whenNoUi;
    // On the user-interface thread the call runs directly; a blocking queued call to its own
    // thread would never return.
    if (QThread::currentThread() == application->thread())
        return ask();
    Result result = whenNoUi;
    // Blocks this thread until the user-interface event loop has run ask. result is captured by
    // reference, which holds because this frame lives until the call returns.
    QMetaObject::invokeMethod(
        application, [&] { result = ask(); }, Qt::BlockingQueuedConnection);
    return result;
}

QMessageBox::StandardButtons standardButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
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

// Any other button, Cancel included, reads as Cancel.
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
        return PromptAnswer::No;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
        return PromptAnswer::Cancel;
    }
    return PromptAnswer::Cancel;
}

} // namespace

bool isWebAddress(const QString& url) {
    // StrictMode rejects malformed text. A valid address with the scheme ftp fails on its scheme,
    // and an http address with an empty host fails on the host.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

PromptAnswer QtPrompts::message(const QString& text, PromptButtons buttons, PromptIcon icon) {
    return onUiThread<PromptAnswer>(
        [&] {
            // Parented to the active window, which is null when no window of the program is
            // active.
            QMessageBox box(boxIcon(icon), kCaption, text, standardButtons(buttons),
                            QApplication::activeWindow());
            // Texts may come from a device or a file: never read them as markup.
            box.setTextFormat(Qt::PlainText);
            const int button = box.exec();
            // A zero from exec is taken as a box closed without a choice.
            return button == 0 ? dismissed(buttons) : answerOf(button);
        },
        dismissed(buttons));
}

QString QtPrompts::openFileName(const QString& title, const QString& folder, const QString& filter) {
    return onUiThread<QString>(
        [&] { return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter); },
        {});
}

QString QtPrompts::saveFileName(const QString& title, const QString& suggestedPath, const QString& filter) {
    return onUiThread<QString>(
        [&] {
            return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedPath, filter);
        },
        {});
}

bool QtPrompts::openUrl(const QString& url) {
    // Anything but a web address is refused before the desktop sees it.
    if (!isWebAddress(url))
        return false;
    return onUiThread<bool>([&] { return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)); }, false);
}

} // namespace platform
