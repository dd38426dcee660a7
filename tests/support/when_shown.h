#pragma once

// Reaching a window that a modal loop shows, from the test that started it.

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace testsupport {

// The first shown window of that kind.
template <typename Dialog>
Dialog* findShown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Runs action on the next window of that kind once it shows (a modal one runs its own loop).
template <typename Dialog>
void whenShown(std::function<void(Dialog&)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        Dialog* dialog = findShown<Dialog>();
        if (dialog == nullptr)
            return;
        timer->stop();
        timer->deleteLater();
        action(*dialog);
    });
    timer->start();
}

} // namespace testsupport
