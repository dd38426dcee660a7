/*
 * Checks, through their public functions, how a macro event packs into bytes, how each event reads
 * as a line of the macro editor's list, and how CMacro works out its total delay, its repeat word
 * and absolute coordinates. An event is four signed 32-bit values: a type and three parameters
 * whose meaning depends on the type. The parameterized suite maps one event to one exact line,
 * with an empty string where the event has no line. The other tests call the free functions and
 * CMacro directly with edge values: zero, negatives, 32-bit extremes and a missing screen size.
 */
#include "case_names.h"
#include "macros/macro.h"
#include "macros/macro_event_text.h"
#include "platform/language.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// Every expected text below is the US English wording, so each formatting call passes this
// language.
constexpr LANGID kUs = platform::LANGID_ENGLISH_US;
constexpr std::int32_t kKeyA = 0x1E41; // scan 0x1E, vk 'A'

// -5 is stored as its two's complement FB FF FF FF and 0xFF888001 as 01 80 88 FF, lowest byte
// first, and the leading 2 is the type word MACRO_EVENT_MOUSE encodes to; decoding the encoded
// bytes must give back an equal event.
TEST(MacroEvent, IsFourLittleEndianWordsInSixteenBytes) {
    const MacroEvent event{MACRO_EVENT_MOUSE, -5, 0x01020304, static_cast<std::int32_t>(0xFF888001u)};
    EXPECT_THAT(event.encode(),
                ElementsAre(2, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0x01, 0x80, 0x88, 0xFF));
    EXPECT_EQ(MacroEvent::decode(event.encode()), event);
}

// One row of the line table: what labels the case, event is the input and text is the whole
// expected line.
struct TextCase {
    const char* what;
    MacroEvent event;
    const char* text;
};

class EventText : public testing::TestWithParam<TextCase> {};

TEST_P(EventText, ListsAsTheEditorShowsIt) {
    // Converting to std::string makes EXPECT_EQ compare the text with the const char* rather than
    // two pointers.
    EXPECT_EQ(FormatMacroEvent(GetParam().event, kUs).toStdString(), GetParam().text);
}

// 10 h 30 min 15 s in milliseconds: 36,000,000 + 1,800,000 + 15,000 = 37,815,000.
constexpr std::int32_t kTenThirtyFifteen = 10 * 3600000 + 30 * 60000 + 15 * 1000;

// Key flag 1 reads Down, 2 Up, and 3 or 0 add no word. A delay's p3 is a spread in tenths: 3 gives
// 30%, 15 is capped at 100% and -1 gives none. p2 picks the delay kind: 7, 5, 3 and 1 decide which
// of hour, minute and second print instead of "--"; 0x10 waits for a key, listing modifiers only
// when bit 20 (0x100000) is set, so 0x1F0041 lists them and 0x0E0041 does not. Kinds 0x20 and 0x80
// and event types 4 and -1 give no line.
INSTANTIATE_TEST_SUITE_P(
    Lines, EventText,
    testing::Values(
        TextCase{"start", MacroEvent::start(), "    (Start)"},
        TextCase{"key press", MacroEvent::key(kKeyA, 1), "    Keyboard A KEY Down"},
        TextCase{"key release", MacroEvent::key(kKeyA, 2), "    Keyboard A KEY Up"},
        TextCase{"key press and release", MacroEvent::key(kKeyA, 3), "    Keyboard A KEY "},
        TextCase{"key without flags", MacroEvent::key(kKeyA, 0), "    Keyboard A KEY "},
        TextCase{"unknown key", MacroEvent::key(0xFF, 1), "    Keyboard (Unknown) Down"},
        TextCase{"left click", MacroEvent::mouse(0, 0, 0x0006), "    Mouse Left Button_Click "},
        TextCase{"absolute left click", MacroEvent::mouse(100, 200, 0x8007),
                 "    Mouse Left Button_Click Absolute position(100, 200) "},
        TextCase{"right and middle", MacroEvent::mouse(0, 0, 0x0048),
                 "    Mouse Right Button_Down Middle button_Up "},
        TextCase{"wheel down", MacroEvent::mouse(0, 0, mouseFlagsWithHigh(0x0800, -120)),
                 "    Mouse Wheel down "},
        TextCase{"wheel up", MacroEvent::mouse(0, 0, mouseFlagsWithHigh(0x0800, 120)), "    Mouse Wheel up "},
        TextCase{"back down", MacroEvent::mouse(0, 0, 0x10080), "    Mouse BACK_BUTTON Down "},
        TextCase{"forward up", MacroEvent::mouse(0, 0, 0x20100), "    Mouse FORWARD_BUTTON Up "},
        TextCase{"extra button 3", MacroEvent::mouse(0, 0, 0x30080), "    Mouse "},
        TextCase{"prescaled position", MacroEvent::mouse(32768, 0, 0x8201),
                 "    Mouse Absolute position(32768, 0) *SI"},
        TextCase{"relative move", MacroEvent::mouse(-5, 3, 0x0001), "    Mouse Relative position(-5, 3) "},
        TextCase{"plain delay", MacroEvent::delay(100), "    Delay 100 ms "},
        TextCase{"random delay", MacroEvent{MACRO_EVENT_DELAY, 100, 0, 3},
                 "    Delay 100 ms , Random delay +- 30% Add"},
        TextCase{"spread above ten", MacroEvent{MACRO_EVENT_DELAY, 100, 0, 15},
                 "    Delay 100 ms , Random delay +- 100% Add"},
        TextCase{"negative spread", MacroEvent{MACRO_EVENT_DELAY, 100, 0, -1}, "    Delay 100 ms "},
        TextCase{"kind bits outside the mask", MacroEvent{MACRO_EVENT_DELAY, 7, 2, 0}, "    Delay 7 ms "},
        TextCase{"until a time of day", MacroEvent{MACRO_EVENT_DELAY, kTenThirtyFifteen, 7, 0},
                 "    Delay 10Hour 30Minute 15sec till"},
        TextCase{"until minutes", MacroEvent{MACRO_EVENT_DELAY, kTenThirtyFifteen, 5, 0},
                 "    Delay --Hour 30Minute 15sec till"},
        TextCase{"until seconds", MacroEvent{MACRO_EVENT_DELAY, kTenThirtyFifteen, 3, 0},
                 "    Delay --Hour --Minute 15sec till"},
        TextCase{"until nothing", MacroEvent{MACRO_EVENT_DELAY, kTenThirtyFifteen, 1, 0},
                 "    Delay --Hour --Minute --sec till"},
        TextCase{"wait for a key press", MacroEvent{MACRO_EVENT_DELAY, 0x41, 0x10, 0},
                 "    Keystroke Waitig A KEY Down"},
        TextCase{"wait for a release with modifiers", MacroEvent{MACRO_EVENT_DELAY, 0x1F0041, 0x10, 0},
                 "    Keystroke Waitig A KEY Up, Ctrl , Alt , Shift "},
        TextCase{"modifiers without bit 20", MacroEvent{MACRO_EVENT_DELAY, 0x0E0041, 0x10, 0},
                 "    Keystroke Waitig A KEY Down"},
        TextCase{"unknown delay kind 0x20", MacroEvent{MACRO_EVENT_DELAY, 5, 0x20, 0}, ""},
        TextCase{"unknown delay kind 0x80", MacroEvent{MACRO_EVENT_DELAY, 5, 0x80, 0}, ""},
        TextCase{"type 4", MacroEvent{4, 1, 2, 3}, ""}, TextCase{"type -1", MacroEvent{-1, 1, 2, 3}, ""}),
    macrotest::CaseName());

// Key action 3 has no word while button action 3 reads "Click"; the summary turns 1500 ms into
// "1.5 sec" and keeps "Items" even for one.
TEST(EventText, ActionWords) {
    EXPECT_EQ(GetKeyActionText(3, kUs), QString());
    EXPECT_EQ(GetButtonActionText(3, kUs), QStringLiteral("Click"));
    EXPECT_EQ(GetButtonActionText(0, kUs), QString());
    EXPECT_EQ(FormatMacroSummary(12, 1500, kUs), QStringLiteral("12 Items were recorded (1.5 sec)"));
    EXPECT_EQ(FormatMacroSummary(1, 0, kUs), QStringLiteral("1 Items were recorded (0 sec)"));
}

// The total is 33 + 100 = 133: the spread event adds only its base, and the wait-until event, the
// kind 2 delay and the key event add nothing.
TEST(Macro, TotalDelayCountsOnlyPlainDelays) {
    CMacro macro = CMacro::New(QStringLiteral("m"));
    macro.events.push_back(MacroEvent::delay(33));
    macro.events.push_back(MacroEvent{MACRO_EVENT_DELAY, 100, 0, 5});  // spread does not count
    macro.events.push_back(MacroEvent{MACRO_EVENT_DELAY, 5000, 1, 0}); // wait until
    macro.events.push_back(MacroEvent{MACRO_EVENT_DELAY, 70, 2, 0});   // lists as plain, not counted
    macro.events.push_back(MacroEvent::key(kKeyA, 1));
    EXPECT_EQ(macro.GetTotalDelay(), 133);

    // Three delays of INT32_MAX sum to 6,442,450,941, more than 32 bits hold, so the total has to
    // be summed in a wider type.
    CMacro huge;
    huge.events.assign(3, MacroEvent::delay(std::numeric_limits<std::int32_t>::max()));
    EXPECT_EQ(huge.GetTotalDelay(), 3LL * std::numeric_limits<std::int32_t>::max());
}

TEST(Macro, NewAndCopiedMacros) {
    // A default-constructed macro has no name and no events, not even the start event that New
    // adds.
    const CMacro fresh;
    EXPECT_TRUE(fresh.events.empty());
    EXPECT_TRUE(fresh.name.isEmpty());

    const CMacro created = CMacro::New(QStringLiteral("n"));
    // New fills nine option words beginning 113, 114, and its repeat word 0x10424 is the fixed
    // mode with count 1, as in the first RepeatWords row.
    EXPECT_THAT(created.options, ElementsAre(113, 114, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(created.repeat, 0x10424);
    EXPECT_THAT(created.events, ElementsAre(MacroEvent::start()));

    // Changing the copy's first event must leave the original at 0, so a copy shares no event
    // storage.
    CMacro copy = created;
    copy.events[0].p1 = 9;
    EXPECT_EQ(created.events[0].p1, 0);
}

TEST(Macro, RepeatWords) {
    struct Case {
        MacroRepeatMode mode;
        long long count;
        int minCount;
        std::int32_t word;
    };
    // The count sits in the upper 16 bits, clamped to minCount..65535: 0 and -3 become 1 with
    // minCount 1, -5 becomes 0 with minCount 0 and 70000 becomes 0xFFFF; the lower half is 0x0424,
    // 0x0124 or 0x0224 by mode.
    for (const Case& c :
         {Case{MacroRepeatMode::Fixed, 1, 1, 0x10424}, Case{MacroRepeatMode::Fixed, 0, 1, 0x10424},
          Case{MacroRepeatMode::Fixed, -3, 1, 0x10424},
          Case{MacroRepeatMode::Fixed, 70000, 1, static_cast<std::int32_t>(0xFFFF0424u)},
          Case{MacroRepeatMode::Fixed, -5, 0, 0x00424}, Case{MacroRepeatMode::UntilStopped, 7, 0, 0x70124},
          Case{MacroRepeatMode::WhileHeld, 2, 1, 0x20224}}) {
        EXPECT_EQ(makeMacroRepeat(c.mode, c.count, c.minCount), c.word) << c.count;
        EXPECT_EQ(macroRepeatMode(c.word), c.mode);
    }
    // The until-stopped bit is read first.
    EXPECT_EQ(macroRepeatMode(0x0324), MacroRepeatMode::UntilStopped);
    // The count is read back unsigned: 0xFFFF in the upper half gives 65535, not -1.
    EXPECT_EQ(macroRepeatCount(static_cast<std::int32_t>(0xFFFF0424u)), 65535);
}

TEST(Macro, NormalizeToAbsolute) {
    struct Case {
        std::int32_t x, y;
        int width, height;
        std::int32_t absoluteX, absoluteY;
    };
    // Results are pinned exactly: the middle of 1920 by 1080 lands at 32785, 32798 rather than
    // 32768, and the edges fall just outside 0..65535 at -17, 65518, -30 and 65505.
    for (const Case& c :
         {Case{960, 540, 1920, 1080, 32785, 32798}, Case{1919, 0, 1920, 1080, 65518, -30},
          Case{0, 1079, 1920, 1080, -17, 65505},
          // No screen size: the fallback size, never a division by zero.
          Case{960, 540, 0, -1, 32785, 32798},
          // Far outside any screen: limited to 32 bits.
          Case{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 1, 1,
               std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}}) {
        // NormalizeToAbsolute changes its arguments in place, so the case's values are copied
        // first.
        std::int32_t x = c.x;
        std::int32_t y = c.y;
        NormalizeToAbsolute(x, y, c.width, c.height);
        EXPECT_EQ(x, c.absoluteX) << c.x;
        EXPECT_EQ(y, c.absoluteY) << c.y;
    }
}

} // namespace
