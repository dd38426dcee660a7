/*
 * Tests the editing functions behind the macro editor and the list of PC macros. Insertion splits
 * a combined event into single steps with fixed delays between them and reports the rows to select
 * and deselect; replacement, moves and drags are built on removing and reinserting, and undo a
 * refused step so the macro is left as it was. Row 0 always holds the start event, which no edit
 * may move, replace or delete, and a size limit refuses inserts that would grow the macro too far.
 * Delay scaling, name lookup, free names, copies and fitting names to the device's 20-byte field
 * are checked last.
 */
#include "macros/macro_event_editing.h"
#include "macros/macro_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr std::int32_t kKeyA = 0x1E41;
constexpr std::int32_t kKeyB = 0x3042;

MacroEvent key(std::int32_t code, std::int32_t flags) {
    return MacroEvent::key(code, flags);
}
MacroEvent mouse(std::int32_t x, std::int32_t y, std::uint32_t flags) {
    return MacroEvent::mouse(x, y, static_cast<std::int32_t>(flags));
}
MacroEvent delay(std::int32_t ms) {
    return MacroEvent::delay(ms);
}

// A macro of the start event and rows - 1 one-millisecond delays.
CMacro macroOf(int rows) {
    // Each delay's value equals its row number, so the order of values shows where rows went after
    // a move.
    CMacro macro = CMacro::New(QStringLiteral("m"));
    for (int i = 1; i < rows; ++i)
        macro.events.push_back(delay(i));
    return macro;
}

// One insertion: the macro's row count, the row to insert at, the combined event, the single
// events expected in its place and the row expected to end selected, or -1 for none.
struct InsertCase {
    const char* what;
    int rowsBefore;
    int row;
    MacroEvent event;
    std::vector<MacroEvent> inserted;
    int selectedRow;
};

class Insertion : public testing::TestWithParam<InsertCase> {};

TEST_P(Insertion, SplitsIntoSingleSteps) {
    const InsertCase& c = GetParam();
    CMacro macro = macroOf(c.rowsBefore);
    const CMacro before = macro;
    // The last argument is deselectNext, false here; the first row of the result must be the
    // requested row.
    const MacroEventInsertion result = InsertMacroEvent(macro, c.row, c.event, false);

    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.firstRow, c.row);
    ASSERT_EQ(result.rowCount, static_cast<int>(c.inserted.size()));
    EXPECT_EQ(result.selectedRow, c.selectedRow);
    std::vector<MacroEvent> expected = before.events;
    // The expected macro is the old one with the inserted events spliced in at the row, so nothing
    // else may move.
    expected.insert(expected.begin() + c.row, c.inserted.begin(), c.inserted.end());
    EXPECT_THAT(macro.events, ElementsAreArray(expected));
    // The row above loses its selection first.
    if (!c.inserted.empty()) {
        // The first row deselected is always the one just above the insertion.
        ASSERT_FALSE(result.deselectedRows.empty());
        EXPECT_EQ(result.deselectedRows.front(), c.row - 1);
    }
}

// Flags 3 on a key splits into press (1), a 33 ms delay and release (2); an absolute click becomes
// the position, a 20 ms delay, the press, 33 ms and the release. The first row selects its last
// inserted row, 5 + 3 - 1 = 7; clicks and position-only inserts select none, and an event of
// unknown type inserts nothing.
INSTANTIATE_TEST_SUITE_P(
    Editor, Insertion,
    testing::Values(InsertCase{"key press and release below row 4",
                               8,
                               5,
                               key(kKeyA, 3),
                               {key(kKeyA, 1), delay(33), key(kKeyA, 2)},
                               7},
                    InsertCase{"key press", 3, 3, key(kKeyA, 1), {key(kKeyA, 1)}, 3},
                    InsertCase{"delay", 3, 1, delay(250), {delay(250)}, 1},
                    InsertCase{"absolute left click",
                               5,
                               5,
                               mouse(100, 200, 0x8007),
                               {mouse(100, 200, 0x8001), delay(20), mouse(0, 0, 0x0002), delay(33),
                                mouse(0, 0, 0x0004)},
                               -1},
                    InsertCase{"prescaled position stays prescaled",
                               2,
                               2,
                               mouse(32768, 100, 0x8203),
                               {mouse(32768, 100, 0x8201), delay(20), mouse(0, 0, 0x0002)},
                               4},
                    InsertCase{"relative move with right press",
                               2,
                               2,
                               mouse(5, -7, 0x0009),
                               {mouse(5, -7, 0x0001), delay(20), mouse(0, 0, 0x0008)},
                               4},
                    InsertCase{"middle click without a position",
                               2,
                               1,
                               mouse(3, 4, 0x0060),
                               {mouse(3, 4, 0x0020), delay(33), mouse(3, 4, 0x0040)},
                               -1},
                    InsertCase{"forward click",
                               2,
                               2,
                               mouse(0, 0, 0x20180),
                               {mouse(0, 0, 0x20080), delay(33), mouse(0, 0, 0x20100)},
                               -1},
                    InsertCase{"position only", 2, 2, mouse(10, 20, 0x8001), {mouse(10, 20, 0x8001)}, -1},
                    InsertCase{"wheel", 2, 2, mouse(0, 0, 0xFF880800u), {mouse(0, 0, 0xFF880800u)}, 2},
                    InsertCase{"event of no known type", 2, 2, MacroEvent{7, 0, 0, 0}, {}, -1}));

TEST(Insertion, RowsAreKeptBehindTheStartEventAndInsideTheMacro) {
    CMacro macro = macroOf(3);
    // Row 0 is moved to 1 so nothing goes above the start event; the macro then holds four events,
    // so row 99 is moved to 4, the end.
    EXPECT_EQ(InsertMacroEvent(macro, 0, delay(5), false).firstRow, 1);
    EXPECT_EQ(InsertMacroEvent(macro, 99, delay(6), false).firstRow, 4);
    EXPECT_EQ(macro.events.front(), MacroEvent::start());
    EXPECT_EQ(macro.events.back(), delay(6));

    // With deselectNext the row after the inserted one, 3, is deselected.
    const MacroEventInsertion next = InsertMacroEvent(macro, 2, delay(7), true);
    EXPECT_THAT(next.deselectedRows, ElementsAre(3));
}

TEST(Insertion, SizeLimits) {
    struct Case {
        int rows;
        MacroEvent event;
        bool refused;
        int rowCount;
    };
    // 4997 rows plus a split key of three events are accepted; at 4998 the same three are refused
    // as a whole while a single delay still goes in. A click without position refuses all three,
    // but an absolute click keeps its position row and refuses the rest.
    for (const Case& c : {Case{4997, key(kKeyA, 3), false, 3}, Case{4998, key(kKeyA, 3), true, 0},
                          Case{4998, delay(5), false, 1}, Case{5000, delay(5), false, 1},
                          Case{5001, delay(5), true, 0}, Case{4998, mouse(0, 0, 0x0006), true, 0},
                          // The position goes in; its click is refused.
                          Case{4998, mouse(1, 2, 0x8007), true, 1}}) {
        CMacro macro = macroOf(c.rows);
        // Inserting at the end of the macro, with each macro built fresh.
        const MacroEventInsertion result = InsertMacroEvent(macro, c.rows, c.event, false);
        EXPECT_EQ(result.refused, c.refused) << c.rows;
        EXPECT_EQ(result.rowCount, c.rowCount) << c.rows;
        EXPECT_EQ(macro.events.size(), static_cast<std::size_t>(c.rows + c.rowCount));
    }
}

TEST(Replacement, ARefusedReinsertionRestoresTheEvent) {
    // 4999 rows; replacing one row with a split key needs two more rows than it frees, so the
    // insertion is refused and the removed event goes back.
    CMacro macro = macroOf(4999);
    macro.events[10] = key(kKeyA, 1);
    const CMacro before = macro;
    // A refused replacement reports no removed row and leaves the macro equal to its copy.
    const MacroEventReplacement result = ReplaceMacroEvent(macro, 10, key(kKeyB, 3));
    EXPECT_TRUE(result.insertion.refused);
    EXPECT_EQ(result.removedRow, -1);
    EXPECT_EQ(macro, before);

    // A click whose position went in before the refusal: nothing of it stays either.
    const MacroEventReplacement click = ReplaceMacroEvent(macro, 10, mouse(1, 2, 0x8007));
    EXPECT_TRUE(click.insertion.refused);
    EXPECT_EQ(macro, before);
}

TEST(Replacement, ReplacesRowsAfterTheStartOnly) {
    CMacro macro = macroOf(3);
    // Row 2 is removed and the split key fills rows 2 to 4.
    const MacroEventReplacement result = ReplaceMacroEvent(macro, 2, key(kKeyA, 3));
    EXPECT_EQ(result.removedRow, 2);
    EXPECT_EQ(result.insertion.rowCount, 3);
    EXPECT_THAT(macro.events,
                ElementsAre(MacroEvent::start(), delay(1), key(kKeyA, 1), delay(33), key(kKeyA, 2)));

    // Row 0 is the start event and row 5 lies past the end, so neither is replaced.
    EXPECT_EQ(ReplaceMacroEvent(macro, 0, delay(9)).removedRow, -1);
    EXPECT_EQ(ReplaceMacroEvent(macro, 5, delay(9)).removedRow, -1);
    EXPECT_EQ(macro.events[0], MacroEvent::start());
    // The start event cannot be deleted; row 1 can, leaving four events.
    EXPECT_FALSE(DeleteMacroEvent(macro, 0));
    EXPECT_TRUE(DeleteMacroEvent(macro, 1));
    EXPECT_EQ(macro.events.size(), 4u);
}

TEST(Moves, SwapNeighboursAndNeverTouchTheStart) {
    CMacro macro = CMacro::New();
    macro.events.insert(macro.events.end(), {key(kKeyA, 1), delay(50), key(kKeyA, 2)});

    // Moving row 2 up is done as two steps of removing and reinserting, one for each of the two
    // rows.
    const MacroEventMove up = MoveMacroEventUp(macro, 2);
    ASSERT_EQ(up.steps.size(), 2u);
    EXPECT_THAT(macro.events, ElementsAre(MacroEvent::start(), delay(50), key(kKeyA, 1), key(kKeyA, 2)));
    // The moved delay, inserted last with deselectNext, ends selected and the row after it not.
    EXPECT_EQ(up.steps[1].insertion.selectedRow, 1);
    EXPECT_THAT(up.steps[1].insertion.deselectedRows, ElementsAre(2));

    // No move past the start event or past the last row, and the start event itself never moves.
    EXPECT_TRUE(MoveMacroEventUp(macro, 1).steps.empty());
    EXPECT_TRUE(MoveMacroEventDown(macro, 3).steps.empty());
    EXPECT_TRUE(MoveMacroEventDown(macro, 0).steps.empty());

    ASSERT_EQ(MoveMacroEventDown(macro, 1).steps.size(), 2u);
    EXPECT_THAT(macro.events, ElementsAre(MacroEvent::start(), key(kKeyA, 1), delay(50), key(kKeyA, 2)));
}

TEST(Moves, ARefusedSwapLeavesTheMacroAsItWas) {
    // Moving row 5 reinserts a split key as three events, which pushes the 4999-row macro past the
    // limit, so the whole move is undone.
    CMacro macro = macroOf(4999);
    macro.events[5] = key(kKeyA, 3); // re-inserted as three events, over the limit
    const CMacro before = macro;
    const MacroEventMove move = MoveMacroEventUp(macro, 5);
    EXPECT_TRUE(move.refused);
    EXPECT_THAT(move.steps, IsEmpty());
    EXPECT_EQ(macro, before);
}

TEST(Moves, DragLandsAboveTheTargetGoingDownAndAtItGoingUp) {
    struct Case {
        // newRow is the row the moved event ends at, or -1 when nothing moved.
        int from, to;
        int newRow;
        std::vector<std::int32_t> order; // p1 of rows 1..4
    };
    // Moving row 1 to 3 lands at 2, above the target; moving 4 to 2 lands at 2. A drag onto
    // itself, onto the start row or to a negative row moves nothing, and a target past the end
    // lands at the last row, 4.
    for (const Case& c :
         {Case{1, 3, 2, {2, 1, 3, 4}}, Case{4, 2, 2, {1, 4, 2, 3}}, Case{2, 2, -1, {1, 2, 3, 4}},
          Case{2, 0, -1, {1, 2, 3, 4}}, Case{0, 2, -1, {1, 2, 3, 4}}, Case{2, -1, -1, {1, 2, 3, 4}},
          Case{1, 99, 4, {2, 3, 4, 1}}}) {
        CMacro macro = macroOf(5);
        EXPECT_EQ(MoveMacroEvent(macro, c.from, c.to), c.newRow) << c.from << "->" << c.to;
        std::vector<std::int32_t> order;
        for (std::size_t i = 1; i < macro.events.size(); ++i)
            order.push_back(macro.events[i].p1);
        EXPECT_EQ(order, c.order) << c.from << "->" << c.to;
        EXPECT_EQ(macro.events[0], MacroEvent::start());
    }
}

TEST(DelayButtons, ScaleEveryDelayWithinItsBounds) {
    struct Case {
        std::int32_t ms;
        long long percent;
        bool up;
        std::int32_t result;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Going up never leaves a delay unchanged: 1000 with 0% or -50% becomes 1001. 5 up by 10%
    // gives 10, 5 down by 50% gives 3, a negative delay going up gives 10, and results that 32
    // bits cannot hold stop at the int32 maximum.
    for (const Case& c : {Case{5, 10, true, 10}, Case{5, 10, false, 4}, Case{5, 50, false, 3},
                          Case{1000, 10, true, 1100}, Case{1000, 10, false, 900}, Case{1000, 0, true, 1001},
                          Case{1000, -50, true, 1001}, Case{-40, 10, true, 10},
                          // Percentages and delays that 32 bits cannot hold are clamped.
                          Case{kMax, 100, true, kMax}, Case{2000000000, 1000000000000LL, true, kMax},
                          Case{2000000000, 1000000000000LL, false, 3}}) {
        EXPECT_EQ(ScaledDelay(c.ms, c.percent, c.up), c.result) << c.ms << " " << c.percent << " " << c.up;
    }

    // A delay, a key press and a delay with an extra field of 7, after the start event.
    CMacro macro = CMacro::New();
    macro.events.insert(macro.events.end(),
                        {delay(5), key(kKeyA, 1), MacroEvent{MACRO_EVENT_DELAY, 1000, 7, 0}});
    // Only delay rows, 1 and 3, are changed; the key press is skipped and the delay's other fields
    // are kept.
    const MacroDelayScaling scaling = ScaleMacroDelays(macro, 10, true);
    EXPECT_THAT(scaling.changedRows, ElementsAre(1, 3));
    EXPECT_FALSE(scaling.refused);
    EXPECT_THAT(macro.events, ElementsAre(MacroEvent::start(), delay(10), key(kKeyA, 1),
                                          MacroEvent{MACRO_EVENT_DELAY, 1100, 7, 0}));
}

TEST(MacroList, FindsNamesExactlyAndSkipsOne) {
    MacroList list = {CMacro::New(QStringLiteral("Alpha")), CMacro::New(QStringLiteral("alpha")),
                      CMacro::New(QStringLiteral("Alpha"))};
    // Names match by exact case; the second argument is a row to skip, so skipping 0 finds the
    // duplicate at 2.
    EXPECT_EQ(FindMacroByName(list, -1, QStringLiteral("Alpha")), 0);
    EXPECT_EQ(FindMacroByName(list, 0, QStringLiteral("Alpha")), 2);
    EXPECT_EQ(FindMacroByName(list, -1, QStringLiteral("ALPHA")), -1);
    // An empty name matches no macro.
    EXPECT_EQ(FindMacroByName(list, -1, QString()), -1);

    EXPECT_EQ(CheckMacroName(list, -1, QString()), MacroNameCheck::Empty);
    // Row 1 already holds "alpha", so keeping its own name is accepted, while "Alpha" is taken by
    // row 0.
    EXPECT_EQ(CheckMacroName(list, 1, QStringLiteral("alpha")), MacroNameCheck::Accepted);
    EXPECT_EQ(CheckMacroName(list, 1, QStringLiteral("Alpha")), MacroNameCheck::Taken);
    EXPECT_EQ(MacroNameCheckText(MacroNameCheck::Taken),
              QStringLiteral("A macro with the same name exists. Please enter a different name."));
}

TEST(MacroList, FreeNamesCopiesAndReplacements) {
    MacroList list = {CMacro::New(QStringLiteral("Macro 1")), CMacro::New(QStringLiteral("Macro Copy 1")),
                      CMacro::New(QStringLiteral("Macro Rec. 2"))};
    // The lowest free number is used: "Macro 1" is taken, so "Macro 2"; "Macro Rec. 2" exists but
    // "Macro Rec. 1" does not.
    EXPECT_EQ(FirstFreeMacroName(list, kNewMacroNamePrefix), QStringLiteral("Macro 2"));
    EXPECT_EQ(FirstFreeMacroName(list, kRecordedMacroNamePrefix), QStringLiteral("Macro Rec. 1"));
    EXPECT_EQ(FirstFreeMacroName({}, kNewMacroNamePrefix), QStringLiteral("Macro 1"));

    list[0].events.push_back(delay(7));
    // The copy is appended at index 3 with the events of the source and the next free copy name,
    // since "Macro Copy 1" exists.
    EXPECT_EQ(CopyMacroAt(list, 0), 3);
    EXPECT_EQ(list[3].name, QStringLiteral("Macro Copy 2"));
    EXPECT_EQ(list[3].events, list[0].events);
    // Index 4 is past the end of the four-macro list, so nothing is copied.
    EXPECT_EQ(CopyMacroAt(list, 4), -1);

    CMacro replacement = CMacro::New(QStringLiteral("Macro Copy 1"));
    replacement.repeat = 0x20424;
    // A name already in the list is replaced in place at its index; a new name is appended at the
    // end.
    EXPECT_EQ(PutMacroByName(list, replacement), 1);
    EXPECT_EQ(list[1].repeat, 0x20424);
    EXPECT_EQ(PutMacroByName(list, CMacro::New(QStringLiteral("new"))), 4);

    EXPECT_TRUE(DeleteMacroAt(list, 0));
    EXPECT_EQ(list.front().name, QStringLiteral("Macro Copy 1"));
    EXPECT_FALSE(DeleteMacroAt(list, 4));
    EXPECT_FALSE(DeleteMacroAt(list, -1));
}

TEST(MacroList, NamesAreFittedToTheDeviceFieldAtCharacterBoundaries) {
    using platform::MacroNameCodePage;
    // Hangul takes two bytes in the Korean code page: ten of eleven fit.
    const QString hangul = QString(11, QChar(0xD55C));
    EXPECT_EQ(FitMacroName(hangul, MacroNameCodePage::Korean), QString(10, QChar(0xD55C)));
    // 19 ASCII letters and one Hangul: 21 bytes, the Hangul goes whole.
    const QString mixed = QString(19, QLatin1Char('a')) + QChar(0xD55C);
    // 19 ASCII bytes plus two for the Hangul make 21, one over the field, so the Hangul is dropped
    // whole rather than split.
    EXPECT_EQ(FitMacroName(mixed, MacroNameCodePage::Korean), QString(19, QLatin1Char('a')));
    EXPECT_EQ(FitMacroName(QStringLiteral("Short"), MacroNameCodePage::Western), QStringLiteral("Short"));
}

} // namespace
