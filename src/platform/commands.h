#pragma once

#include "platform/win_types.h"

#include <functional>
#include <vector>

#include <QObject>

namespace platform {

// One window's table from command ids to handlers, read in the order the entries were
// added, as a message map reads.
class CommandMap {
public:
    using Handler = std::function<void(UINT id)>;

    // A second handler for the same single id takes the place of the first, as a derived
    // window's entry hides its base's.
    void on(UINT id, Handler handler);
    void onRange(UINT first, UINT last, Handler handler);

    // Runs the first handler whose range holds id; false when none does.
    bool dispatch(UINT id) const;
    bool handles(UINT id) const;

private:
    struct Entry {
        UINT first;
        UINT last;
        Handler handler;
    };
    std::vector<Entry> m_entries;
};

// A window that takes commands by id.
class CommandReceiver {
public:
    virtual ~CommandReceiver() = default;
    // Runs the handler of id from this window's table; false when the table has none.
    virtual bool OnCommand(UINT id) { return m_commands.dispatch(id); }

protected:
    CommandMap m_commands;
};

// Queues the command for the target's own event loop. A target that is gone by then
// receives nothing. The target must be alive when this is called.
void PostCommand(QObject* target, UINT id);

// Runs the command at once, as a control notifies its parent.
bool SendCommand(QObject* target, UINT id);

// Queues any call for the target's event loop; dropped when the target is gone by then.
void PostCall(QObject* target, std::function<void()> call);

} // namespace platform
