#pragma once

#include "macros/macro.h"

#include <cstddef>
#include <vector>

// The editor's changes to a macro's events, row for row: event i is row i of the editor's
// list. Row 0, the start event, is never removed, replaced or moved, and nothing is put in
// front of it. Every insertion passes InsertMacroEvent, which splits a key press-and-release
// and a mouse event into single steps with delays between them and refuses what would make
// the macro too long for a device.
//
// The results say which rows changed and how the editor's selection follows, in row numbers
// after the change, so that the list can mirror the events without reading them back.

// An insertion that starts from this many events or more is refused: a three-event split,
// and a single event.
inline constexpr std::size_t MACRO_EVENTS_LIMIT_SPLIT = 4998;
inline constexpr std::size_t MACRO_EVENTS_LIMIT_SINGLE = 5001;
// The delays the splits put between the steps.
inline constexpr std::int32_t MACRO_SPLIT_DELAY_MS = 33;
inline constexpr std::int32_t MACRO_MOUSE_GAP_MS = 20;

struct MacroEventInsertion {
    // A step hit a size limit: the editor shows IDS_MACRO_TOO_LONG. Steps before it stay.
    bool refused = false;
    int firstRow = 0; // the rows firstRow .. firstRow + rowCount - 1 are new
    int rowCount = 0;
    int selectedRow = -1;            // the row that ends selected and focused, -1 none
    std::vector<int> deselectedRows; // rows that lose their selection
};

// Inserts event at row (limited to 1 .. size, 0 for a macro without events). deselectNext:
// a single event deselects the row after it instead of the row before it (moves use it).
//   - key press-and-release (flags exactly 3): press, 33 ms delay, release; the release ends
//     selected;
//   - mouse event: its position (flags exactly 0x8001 or 0x0001, MOUSE_PRESCALED kept) when it
//     moves, then its buttons: a click pair as down, 33 ms, up; anything else as one event;
//     after a position each with a leading 20 ms gap;
//   - start, delay and other key events: inserted as they are, and selected;
//   - any other type: nothing.
MacroEventInsertion InsertMacroEvent(CMacro& macro, int row, const MacroEvent& event, bool deselectNext);

// Removes event row (1 .. size - 1) and inserts event in its place. When the insertion is
// refused the macro is left exactly as it was (removedRow -1, no rows).
struct MacroEventReplacement {
    int removedRow = -1;
    MacroEventInsertion insertion;
};
MacroEventReplacement ReplaceMacroEvent(CMacro& macro, int row, const MacroEvent& event);

// Removes event row; false for row 0 and rows outside the macro.
bool DeleteMacroEvent(CMacro& macro, int row);

// Swaps event row with the one above (rows 2 and up) or below (rows 1 .. size - 2) through
// two replacements, which pass the insertion rules again. Refused as a whole, with the
// macro unchanged and no steps, when either replacement is refused.
struct MacroEventMove {
    bool refused = false;
    std::vector<MacroEventReplacement> steps; // empty when nothing moved
};
MacroEventMove MoveMacroEventUp(CMacro& macro, int row);
MacroEventMove MoveMacroEventDown(CMacro& macro, int row);

// A dragged row dropped on row to: the event is put in front of that row as it is (no
// splitting) and taken from its old place. Returns its new row, or -1 when nothing moved
// (from == to, either below 1, or from outside the macro).
int MoveMacroEvent(CMacro& macro, int from, int to);

// The delay buttons: every delay event from row 1 on (of any kind) gets its p1 changed by
// percent (at least 1 ms): up to at least 10 ms, down to at least 3 ms, never beyond what
// 32 bits hold. Each change is a replacement; the rows changed are listed.
struct MacroDelayScaling {
    std::vector<int> changedRows;
    bool refused = false; // a replacement hit the size limit; that event kept its delay
};
inline constexpr std::int32_t MACRO_DELAY_UP_MIN_MS = 10;
inline constexpr std::int32_t MACRO_DELAY_DOWN_MIN_MS = 3;
MacroDelayScaling ScaleMacroDelays(CMacro& macro, long long percent, bool up);
// One delay's new length.
std::int32_t ScaledDelay(std::int32_t ms, long long percent, bool up);
