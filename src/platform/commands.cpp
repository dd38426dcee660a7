#include "platform/commands.h"

#include <QMetaObject>

namespace platform {

void CommandMap::on(UINT id, Handler handler) {
    for (Entry& entry : m_entries) {
        if (entry.first == id && entry.last == id) {
            entry.handler = std::move(handler);
            return;
        }
    }
    onRange(id, id, std::move(handler));
}

void CommandMap::onRange(UINT first, UINT last, Handler handler) {
    m_entries.push_back({first, last, std::move(handler)});
}

bool CommandMap::dispatch(UINT id) const {
    for (const Entry& entry : m_entries) {
        if (id >= entry.first && id <= entry.last) {
            // A copy: the handler may change the table or end the window.
            const Handler handler = entry.handler;
            handler(id);
            return true;
        }
    }
    return false;
}

bool CommandMap::handles(UINT id) const {
    for (const Entry& entry : m_entries) {
        if (id >= entry.first && id <= entry.last)
            return true;
    }
    return false;
}

bool SendCommand(QObject* target, UINT id) {
    auto* receiver = dynamic_cast<CommandReceiver*>(target);
    return receiver != nullptr && receiver->OnCommand(id);
}

void PostCommand(QObject* target, UINT id) {
    PostCall(target, [target, id] { SendCommand(target, id); });
}

void PostCall(QObject* target, std::function<void()> call) {
    if (target == nullptr)
        return;
    // The target is the call's context: Qt drops queued calls of a destroyed context.
    QMetaObject::invokeMethod(target, std::move(call), Qt::QueuedConnection);
}

} // namespace platform
