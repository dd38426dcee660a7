/*
 * Edits a macro's event vector for the editor while the start event keeps row 0. New events pass
 * InsertMacroEvent, which limits the row, dispatches by type to helpers that split events into
 * steps and check the size limits, and fills one MacroEventInsertion with the new rows and the
 * selection changes. A replacement removes a row and inserts again, restoring a copy of the vector
 * when refused; moves up and down chain two replacements under one more copy, and delay scaling
 * replaces each delay. MoveMacroEvent alone skips the splitting and the limits.
 */
#include "macros/macro_event_editing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

int eventCount(const CMacro& macro) {
    return static_cast<int>(macro.events.size());
}

void insertAt(CMacro& macro, int row, const MacroEvent& event, MacroEventInsertion& result) {
    macro.events.insert(macro.events.begin() + row, event);
    ++result.rowCount;
}

void deselect(const CMacro& macro, int row, MacroEventInsertion& result) {
    if (row >= 0 && row < eventCount(macro))
        result.deselectedRows.push_back(row);
}

MacroEvent withFlags(MacroEvent event, std::uint32_t flags) {
    event.p3 = static_cast<std::int32_t>(flags);
    return event;
}

// Checked against the size before this event: 5000 events take one more, 5001 refuse. The old
// event of row now sits at row + 1, which is the row deselectNext clears.
void insertSingle(CMacro& macro, int row, const MacroEvent& event, bool deselectNext,
                  MacroEventInsertion& result) {
    if (macro.events.size() >= MACRO_EVENTS_LIMIT_SINGLE) {
        result.refused = true;
        return;
    }
    insertAt(macro, row, event, result);
    deselect(macro, deselectNext ? row + 1 : row - 1, result);
    result.selectedRow = row;
}

// One check covers all three events, so 4997 become 5000 and 4998 are refused. The original p3 is
// dropped, and deselectNext is ignored because the release is selected.
void insertKeyPressRelease(CMacro& macro, int row, const MacroEvent& event, MacroEventInsertion& result) {
    if (macro.events.size() >= MACRO_EVENTS_LIMIT_SPLIT) {
        result.refused = true;
        return;
    }
    insertAt(macro, row, MacroEvent::key(event.p1, MACRO_KEY_PRESS), result);
    insertAt(macro, row + 1, MacroEvent::delay(MACRO_SPLIT_DELAY_MS), result);
    insertAt(macro, row + 2, MacroEvent::key(event.p1, MACRO_KEY_RELEASE), result);
    deselect(macro, row - 1, result);
    result.selectedRow = row + 2;
}

// Down, delay, up; none of them selected.
void insertClick(CMacro& macro, int row, const MacroEvent& event, std::uint32_t down, std::uint32_t up,
                 bool leadingGap, MacroEventInsertion& result) {
    // One check covers the whole group, gap included, so 4997 events can become 5001. The down and
    // up steps keep p1 and p2 but carry only the flags given, so no wheel bits reach them.
    if (macro.events.size() >= MACRO_EVENTS_LIMIT_SPLIT) {
        result.refused = true;
        return;
    }
    if (leadingGap)
        insertAt(macro, row++, MacroEvent::delay(MACRO_MOUSE_GAP_MS), result);
    insertAt(macro, row, withFlags(event, down), result);
    insertAt(macro, row + 1, MacroEvent::delay(MACRO_SPLIT_DELAY_MS), result);
    insertAt(macro, row + 2, withFlags(event, up), result);
}

void insertMouse(CMacro& macro, int row, MacroEvent event, bool deselectNext, MacroEventInsertion& result) {
    const auto flags = static_cast<std::uint32_t>(event.p3);
    deselect(macro, row - 1, result);

    bool leadingGap = false;
    if ((flags & MOUSE_MOVE) != 0) {
        // The position alone first. A prescaled position stays prescaled: its x and y are
        // not pixels.
        const bool absolute = (flags & MOUSE_ABSOLUTE) != 0;
        const std::uint32_t positionFlags =
            absolute ? (MOUSE_MOVE | MOUSE_ABSOLUTE | (flags & MOUSE_PRESCALED)) : MOUSE_MOVE;
        insertAt(macro, row++, withFlags(event, positionFlags), result);
        // The rest keeps its button and wheel bits and its high half, without a position; each
        // later part gets a 20 ms gap in front.
        event.p1 = 0;
        event.p2 = 0;
        event.p3 = static_cast<std::int32_t>(flags & ~(MOUSE_MOVE | MOUSE_ABSOLUTE | MOUSE_PRESCALED));
        leadingGap = true;
    }

    // Only the first complete pair, in the order left, right, middle, extra, is inserted; other
    // button bits of the same event are then dropped.
    const auto both = [flags](std::uint32_t down, std::uint32_t up) {
        return (flags & down) != 0 && (flags & up) != 0;
    };
    // The whole high half, so an extra-button pair splits only when it is exactly 1 or 2; with 1
    // the steps get 0x10080 and 0x10100.
    const std::uint32_t extraButton = flags >> 16;
    if (both(MOUSE_LEFTDOWN, MOUSE_LEFTUP)) {
        insertClick(macro, row, event, MOUSE_LEFTDOWN, MOUSE_LEFTUP, leadingGap, result);
    } else if (both(MOUSE_RIGHTDOWN, MOUSE_RIGHTUP)) {
        insertClick(macro, row, event, MOUSE_RIGHTDOWN, MOUSE_RIGHTUP, leadingGap, result);
    } else if (both(MOUSE_MIDDLEDOWN, MOUSE_MIDDLEUP)) {
        insertClick(macro, row, event, MOUSE_MIDDLEDOWN, MOUSE_MIDDLEUP, leadingGap, result);
    } else if (both(MOUSE_XDOWN, MOUSE_XUP) &&
               (extraButton == MOUSE_XBUTTON_BACK || extraButton == MOUSE_XBUTTON_FORWARD)) {
        insertClick(macro, row, event, extraButton << 16 | MOUSE_XDOWN, extraButton << 16 | MOUSE_XUP,
                    leadingGap, result);
    } else if (event.p3 != 0) {
        if (leadingGap)
            insertAt(macro, row++, MacroEvent::delay(MACRO_MOUSE_GAP_MS), result);
        insertSingle(macro, row, event, deselectNext, result);
    }
}

// Row 0 and rows outside the macro return removedRow -1, not refused, with the macro untouched.
// The limit sees the size after the removal, so a row of a full 5001-event macro can still be
// replaced by a single event.
MacroEventReplacement replace(CMacro& macro, int row, const MacroEvent& event, bool deselectNext) {
    if (row < 1 || row >= eventCount(macro))
        return {};
    const std::vector<MacroEvent> before = macro.events;
    macro.events.erase(macro.events.begin() + row);
    MacroEventReplacement result{row, InsertMacroEvent(macro, row, event, deselectNext)};
    if (result.insertion.refused) {
        // The removed event comes back: a refused edit loses nothing.
        macro.events = before;
        return {-1, MacroEventInsertion{true, row, 0, -1, {}}};
    }
    return result;
}

MacroEventMove swapThrough(CMacro& macro, int first, const MacroEvent& firstEvent, bool firstDeselectNext,
                           int second, const MacroEvent& secondEvent, bool secondDeselectNext) {
    const std::vector<MacroEvent> before = macro.events;
    MacroEventMove move;
    for (const auto& [row, event, deselectNext] : {std::tuple{first, firstEvent, firstDeselectNext},
                                                   std::tuple{second, secondEvent, secondDeselectNext}}) {
        MacroEventReplacement step = replace(macro, row, event, deselectNext);
        if (step.insertion.refused) {
            macro.events = before;
            return {true, {}};
        }
        move.steps.push_back(std::move(step));
    }
    return move;
}

} // namespace

MacroEventInsertion InsertMacroEvent(CMacro& macro, int row, const MacroEvent& event, bool deselectNext) {
    // Example on 4 events: row 0 becomes 1, and row 9 becomes 4, an append.
    row = std::clamp(row, macro.events.empty() ? 0 : 1, eventCount(macro));
    MacroEventInsertion result;
    result.firstRow = row;
    switch (event.type) {
    case MACRO_EVENT_KEY:
        if (event.p2 == MACRO_KEY_PRESS_RELEASE)
            insertKeyPressRelease(macro, row, event, result);
        else
            insertSingle(macro, row, event, deselectNext, result);
        break;
    case MACRO_EVENT_MOUSE:
        insertMouse(macro, row, event, deselectNext, result);
        break;
    case MACRO_EVENT_START:
    case MACRO_EVENT_DELAY:
        insertSingle(macro, row, event, deselectNext, result);
        break;
    default:
        break;
    }
    return result;
}

MacroEventReplacement ReplaceMacroEvent(CMacro& macro, int row, const MacroEvent& event) {
    return replace(macro, row, event, false);
}

bool DeleteMacroEvent(CMacro& macro, int row) {
    if (row < 1 || row >= eventCount(macro))
        return false;
    macro.events.erase(macro.events.begin() + row);
    return true;
}

MacroEventMove MoveMacroEventUp(CMacro& macro, int row) {
    // Both events are copied, since the replacements erase and insert in this vector. The moved
    // event ends selected at row - 1, and row loses its selection.
    if (row < 2 || row >= eventCount(macro))
        return {};
    const MacroEvent above = macro.events[static_cast<std::size_t>(row - 1)];
    const MacroEvent moved = macro.events[static_cast<std::size_t>(row)];
    return swapThrough(macro, row, above, false, row - 1, moved, true);
}

MacroEventMove MoveMacroEventDown(CMacro& macro, int row) {
    if (row < 1 || row >= eventCount(macro) - 1)
        return {};
    const MacroEvent moved = macro.events[static_cast<std::size_t>(row)];
    const MacroEvent below = macro.events[static_cast<std::size_t>(row + 1)];
    return swapThrough(macro, row, below, false, row + 1, moved, false);
}

int MoveMacroEvent(CMacro& macro, int from, int to) {
    if (from == to || from < 1 || to < 1 || from >= eventCount(macro))
        return -1;
    to = std::min(to, eventCount(macro));
    const MacroEvent event = macro.events[static_cast<std::size_t>(from)];
    // Example on [S, A, B, C]: from 1 to 3 gives [S, B, A, C] and returns 2; from 3 to 1 erases
    // the old C at 4 and returns 1; from 1 to 2 keeps the order and returns 1.
    macro.events.insert(macro.events.begin() + to, event);
    macro.events.erase(macro.events.begin() + (to < from ? from + 1 : from));
    return to < from ? to : to - 1;
}

std::int32_t ScaledDelay(std::int32_t ms, long long percent, bool up) {
    // Example: 250 ms by 10% up steps 25 to 275; 5 ms by 10% down steps 1 (0.5 raised to 1) to 4;
    // 3 ms down gives 2, lifted to 3. A zero or negative percent steps 1 ms. The bound of 2 x
    // INT32_MAX keeps the double inside long long.
    constexpr double kLargest = std::numeric_limits<std::int32_t>::max();
    // Limited before it becomes an integer: any percent is accepted.
    const double step =
        std::clamp(std::trunc(std::max(1.0, ms / 100.0 * static_cast<double>(percent))), 1.0, 2.0 * kLargest);
    const auto changed = static_cast<long long>(ms) + (up ? 1 : -1) * static_cast<long long>(step);
    const long long minimum = up ? MACRO_DELAY_UP_MIN_MS : MACRO_DELAY_DOWN_MIN_MS;
    return static_cast<std::int32_t>(
        std::clamp<long long>(changed, minimum, std::numeric_limits<std::int32_t>::max()));
}

MacroDelayScaling ScaleMacroDelays(CMacro& macro, long long percent, bool up) {
    MacroDelayScaling result;
    const int rows = eventCount(macro);
    // A delay is replaced by a single delay, so no row shifts. Refusal needs 5002 events or more,
    // which leave 5001 after the removal; that row keeps its delay and the loop goes on.
    for (int row = 1; row < rows && row < eventCount(macro); ++row) {
        MacroEvent event = macro.events[static_cast<std::size_t>(row)];
        if (event.type != MACRO_EVENT_DELAY)
            continue;
        event.p1 = ScaledDelay(event.p1, percent, up);
        if (ReplaceMacroEvent(macro, row, event).insertion.refused)
            result.refused = true;
        else
            result.changedRows.push_back(row);
    }
    return result;
}
