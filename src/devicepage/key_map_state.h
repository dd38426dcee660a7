#pragma once

#include <optional>
#include <utility>

// What the key-map pages (keyboards, keypads, split keyboard) keep of their key map, and
// their rule for writing it, apart from any window or device.

// The key map as the device holds it (last read from it, or last written to it whole) and
// as the page edits it. They differ while edits wait to be written.
template <class Block>
struct KeyMapBlocks {
    explicit KeyMapBlocks(Block initial = Block{}) : device(initial), working(std::move(initial)) {}

    Block device;
    Block working;

    // Compared byte for byte, as the device would hold them.
    bool Differ() const { return device.encode() != working.encode(); }
};

// The bookkeeping of APPLY: one write at a time. An APPLY asked for while a write runs goes
// out once that write ended well, with what the page holds then; a failed write drops what
// waited, so the page keeps its edits and shows them as not written. A scope says how much
// of the key map a write covers (a keypad writes its shown layer, or both); of two waiting
// requests the wider one is written.
class KeyMapApplyQueue {
public:
    // APPLY of scope was asked for: the scope to write now, or nothing when a write runs
    // (the request then waits for it).
    std::optional<int> Request(int scope);
    // The running write ended: the scope to write next, or nothing.
    std::optional<int> Finished(bool ok);

    bool Running() const { return m_running; }
    bool Waiting() const { return m_waiting.has_value(); }
    // Writes started since the page was made: a read that began before a write started
    // brings back what that write replaces.
    int Started() const { return m_started; }

private:
    bool m_running = false;
    std::optional<int> m_waiting;
    int m_started = 0;
};
