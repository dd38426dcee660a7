#pragma once

#include <chrono>
#include <functional>

#include <QObject>
#include <QPointer>

namespace platform {

// Runs call once on the user-interface thread, right after the first of the program's windows
// larger than one pixel has been painted: for start-up work that the first frame on screen
// does not need. When latest (of the program's clock) has passed without a paint, it runs
// then, unless context is a widget on screen, whose paint it waits for. Deleting the returned
// object (a child of context) drops the call; so does context going away.
QPointer<QObject> runAfterFirstPaint(QObject* context, std::function<void()> call,
                                     std::chrono::milliseconds latest);

} // namespace platform
