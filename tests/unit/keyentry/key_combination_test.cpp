/*
 * Drives the key-combination recorder with simulated key events and checks its seven-byte record,
 * its text, the keys read from a stored device entry, the hand-off after entry and the panel
 * titles. Each Event passes through translateLinuxKey and makeKeyRecord into a RAWKEYBOARD record,
 * and RecordRawKey folds the records in order into one KeyCombination, so results depend on the
 * order of presses and releases. Text checks pin the default QLocale, since key names follow the
 * language.
 */
#include "keyentry/key_combination.h"
#include "platform/key_translation.h"

#include <ostream>
#include <string>
#include <vector>

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Restores the earlier default locale on destruction, so no test's locale leaks into the next.
// This works because m_saved is built before the constructor body calls setDefault, so it holds
// the locale in force before the change.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// Linux key codes of the keys the cases press.
enum LinuxKey : int {
    kEsc = 1,
    kEnter = 28,
    kLeftCtrl = 29,
    kA = 30,
    kS = 31,
    kD = 32,
    kF = 33,
    kG = 34,
    kH = 35,
    kLeftShift = 42,
    kB = 48,
    kRightShift = 54,
    kLeftAlt = 56,
    kSpace = 57,
    kF1 = 59,
    kRightCtrl = 97,
    kRightAlt = 100,
    kLeftWin = 125,
    kRightWin = 126,
};

// HID usages of those keys.
constexpr BYTE uA = 0x04, uB = 0x05, uD = 0x07, uF = 0x09, uG = 0x0A, uH = 0x0B, uS = 0x16;

// altHeld makes the record a system key message; the WM_SYSKEYUP check further down confirms this
// for a release.
struct Event {
    int linuxKey;
    bool down;
    bool altHeld = false;
};

// An untranslatable code fails the test but still yields a record from an empty KeyTranslation, so
// the rest of the case runs on.
RAWKEYBOARD recordOf(const Event& event) {
    const auto key = translateLinuxKey(event.linuxKey);
    EXPECT_TRUE(key.has_value()) << event.linuxKey;
    return makeKeyRecord(key.value_or(KeyTranslation{}), event.down, event.altHeld, false);
}

KeyCombination recorded(const std::vector<Event>& events, KeyCombination start = {}) {
    for (const Event& event : events)
        RecordRawKey(start, recordOf(event));
    return start;
}

// Missing usages leave their slots zero. usedCount is one more than the number of recorded keys: 2
// for one key, 6 for five.
KeyCombination combination(BYTE used, BYTE modifiers, std::array<BYTE, 5> usages) {
    KeyCombination result;
    result.usedCount = used;
    result.modifiers = modifiers;
    result.usages = usages;
    return result;
}

struct RecordingCase {
    const char* name;
    std::vector<Event> events;
    KeyCombination expected;
    const char* text;
};

void PrintTo(const RecordingCase& c, std::ostream* out) {
    *out << c.name;
}

class Recording : public ::testing::TestWithParam<RecordingCase> {
protected:
    ScopedLocale m_locale{QLocale(QLocale::English, QLocale::UnitedStates)};
};

TEST_P(Recording, GivesTheBytesAndTheText) {
    const KeyCombination result = recorded(GetParam().events);
    EXPECT_EQ(result.encode(), GetParam().expected.encode());
    EXPECT_EQ(KeyCombinationText(result), QString::fromUtf8(GetParam().text));
}

// A press only shows the key in the free slot; its release records it and advances the count, and
// a repeated release adds nothing. In CtrlShiftA, Ctrl and Shift set 0x01 and 0x02, giving 0x03,
// and A's release moves the count from 1 to 2. In SixthKeyIgnored, five releases fill the slots
// and raise the count to 6, so H is dropped while Right Shift still adds 0x20.
INSTANTIATE_TEST_SUITE_P(
    Keys, Recording,
    ::testing::Values(
        RecordingCase{"CtrlShiftA",
                      {{kLeftCtrl, true}, {kLeftShift, true}, {kA, true}, {kA, false}},
                      combination(2, 0x03, {uA}),
                      "LCTRL + LSHIFT + A"},
        // Alt held: the key is recorded on its system key-down; neither its system key-up
        // nor a plain key-up after Alt went records it again.
        RecordingCase{"AltA",
                      {{kLeftAlt, true, true}, {kA, true, true}, {kA, false, true}, {kA, true, true}},
                      combination(2, 0x04, {uA}),
                      "LALT + A"},
        RecordingCase{"AltReleasedFirst",
                      {{kLeftAlt, true, true}, {kA, true, true}, {kLeftAlt, false, true}, {kA, false}},
                      combination(2, 0x04, {uA}),
                      "LALT + A"},
        RecordingCase{"ReleasedTwice", {{kA, false}, {kA, false}}, combination(2, 0, {uA}), "A"},
        // The held key shows in the free slot; another key pressed first takes its place.
        RecordingCase{"HeldKeyShown", {{kA, true}}, combination(1, 0, {uA}), "A"},
        RecordingCase{"HeldKeyReplaced", {{kA, true}, {kB, true}}, combination(1, 0, {uB}), "B"},
        RecordingCase{"ReleaseOrder",
                      {{kA, true}, {kB, true}, {kA, false}, {kB, false}},
                      combination(3, 0, {uA, uB}),
                      "A + B"},
        RecordingCase{"SixthKeyIgnored",
                      {{kA, false},
                       {kS, false},
                       {kD, false},
                       {kF, false},
                       {kG, false},
                       {kH, true},
                       {kH, false},
                       {kRightShift, true}},
                      combination(6, 0x20, {uA, uS, uD, uF, uG}),
                      "RSHIFT + A + S + D + F + G"},
        // A modifier's release sets its bit too, and no modifier takes a slot.
        RecordingCase{"ModifierRelease",
                      {{kLeftWin, false}, {kRightWin, true}},
                      combination(1, 0x88, {}),
                      "LWIN + RWIN"},
        // Virtual key and make code alone: the right Ctrl and Alt read as their left twins.
        RecordingCase{"RightCtrlAlt",
                      {{kRightCtrl, true}, {kRightAlt, true}},
                      combination(1, 0x05, {}),
                      "LCTRL + LALT"},
        RecordingCase{"KeysTheDialogsFilter",
                      {{kEnter, false}, {kSpace, false}, {kF1, false}, {kEsc, false}},
                      combination(5, 0, {0x28, 0x2C, 0x3A, 0x29}),
                      "Enter + SpaceBar + F1 + ESC"}),
    [](const ::testing::TestParamInfo<RecordingCase>& param) { return std::string(param.param.name); });

// Each record must be skipped: a fake virtual key, message 0, and a lone system key-up. The ASSERT
// makes sure the third really is WM_SYSKEYUP, so the test cannot pass by chance.
TEST(KeyCombinationRecording, IgnoresRecordsThatStandForNoKeyAndOtherMessages) {
    RAWKEYBOARD fake = recordOf({kA, false});
    fake.VKey = kRawFakeVirtualKey;
    RAWKEYBOARD other = recordOf({kA, false});
    other.Message = 0;
    RAWKEYBOARD systemUp = recordOf({kA, false, true});
    ASSERT_EQ(systemUp.Message, WM_SYSKEYUP);

    KeyCombination result;
    for (const RAWKEYBOARD& record : {fake, other, systemUp})
        RecordRawKey(result, record);
    EXPECT_EQ(result, KeyCombination{});
}

// After a stored combination is loaded nothing counts as recorded: new modifiers join the
// stored ones and new keys overwrite the slots from the first on.
TEST(KeyCombinationRecording, KeysPressedAfterLoadingReplaceTheStoredOnesInOrder) {
    // Traced: Ctrl down adds 0x01 to the stored 0x02, giving 0x03. B's release writes slot 0 and
    // the count becomes 2. A's release writes slot 1 and the count becomes 3, although a stored
    // slot held A. D stays in slot 2.
    const KeyCombination stored = combination(1, 0x02, {uA, uB, uD, 0, 0});
    const KeyCombination result = recorded({{kLeftCtrl, true}, {kB, false}, {kA, false}}, stored);
    EXPECT_EQ(result, combination(3, 0x03, {uB, uA, uD, 0, 0}));
}

// A count that leaves no free slot records nothing and writes nothing out of place.
TEST(KeyCombinationRecording, ACountOutsideItsRangeRecordsNoKey) {
    // Only counts 1 to 5 leave a free slot. For 0, 6, 7 and 0xFF, the press and release of A
    // change nothing, while Left Shift still sets 0x02 because modifiers need no slot.
    for (const BYTE count : {BYTE{0}, BYTE{6}, BYTE{7}, BYTE{0xFF}}) {
        const KeyCombination start = combination(count, 0, {});
        const KeyCombination result = recorded({{kA, true}, {kA, false}, {kLeftShift, true}}, start);
        EXPECT_EQ(result, combination(count, 0x02, {})) << int(count);
    }
}

// Keys come back only when the first byte has bit 0x01 and the second byte is 0x01. The third byte
// gives the modifiers and the last five give the slots, with count 1.
TEST(KeyCombinationEntry, OnlyACustomKeyboardFunctionGivesItsKeys) {
    struct Case {
        std::array<BYTE, 8> entry;
        KeyCombination expected;
    };
    const Case cases[] = {
        {{0x01, 0x01, 0x03, 0x04, 0x05, 0x00, 0x00, 0x2C}, combination(1, 0x03, {uA, uB, 0, 0, 0x2C})},
        // The other flag bits do not matter.
        {{0xFF, 0x01, 0x80, 0x28, 0x00, 0x00, 0x00, 0x00}, combination(1, 0x80, {0x28})},
        {{0x00, 0x01, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00}, KeyCombination{}}, // built-in function
        {{0x01, 0x09, 0xB0, 0x04, 0x00, 0x00, 0x00, 0x00}, KeyCombination{}}, // instant DPI
        {{0x01, 0x00, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00}, KeyCombination{}}, // disabled
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, KeyCombination{}}, // erased flash
    };
    for (const Case& c : cases) {
        // Bytes go in little-endian order, entry[0] lowest. The top byte is widened to DWORD
        // before the 24-bit shift, so a value of 0x80 or more does not shift into the sign bit of
        // int.
        const DWORD lo = c.entry[0] | c.entry[1] << 8 | c.entry[2] << 16 | DWORD{c.entry[3]} << 24;
        const DWORD hi = c.entry[4] | c.entry[5] << 8 | c.entry[6] << 16 | DWORD{c.entry[7]} << 24;
        EXPECT_EQ(KeyCombinationOfEntry(lo, hi), c.expected) << std::hex << lo << " " << hi;
    }
}

// The record is the count, the modifiers and the five slots; KeyBytes is the same without the
// count. An empty combination encodes with count 1.
TEST(KeyCombinationBytes, LayoutOfTheRecordAndOfTheSixKeyBytes) {
    const KeyCombination keys = combination(4, 0x11, {0x04, 0x05, 0x06, 0x00, 0x2C});
    const std::array<BYTE, 7> bytes{4, 0x11, 0x04, 0x05, 0x06, 0x00, 0x2C};
    EXPECT_EQ(keys.encode(), bytes);
    EXPECT_EQ(KeyCombination::decode(bytes), keys);
    EXPECT_EQ(keys.KeyBytes(), (std::array<BYTE, 6>{0x11, 0x04, 0x05, 0x06, 0x00, 0x2C}));
    EXPECT_EQ(KeyCombination{}.encode(), (std::array<BYTE, 7>{1, 0, 0, 0, 0, 0, 0}));
}

// Modifiers come out in bit order, from 0x01 (LCTRL) to 0x80 (RWIN), then each non-zero slot in
// slot order. Zero slots are skipped wherever they sit, and every case has count 1, so the text
// reads the slots regardless of the count.
TEST(KeyCombinationText, ModifiersInBitOrderThenEverySlotThatIsNotEmpty) {
    const ScopedLocale us(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        KeyCombination keys;
        const char* text;
    };
    const Case cases[] = {
        {combination(1, 0, {}), ""},
        {combination(1, 0xFF, {}), "LCTRL + LSHIFT + LALT + LWIN + RCTRL + RSHIFT + RALT + RWIN"},
        {combination(1, 0x90, {0, uA, 0, 0x28, 0}), "RCTRL + RWIN + A + Enter"},
        {combination(1, 0, {0, 0, 0, 0, 0x2C}), "SpaceBar"},
        {combination(1, 0x40, {0x4F, 0x50}), "RALT + → + ←"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCombinationText(c.keys), QString::fromUtf8(c.text)) << c.text;
}

// Under Swedish, usages 0x33 and 0x2F take their Nordic names, while the modifier keeps its
// English one.
TEST(KeyCombinationText, SwedishUsesTheNordicKeyNames) {
    const ScopedLocale swedish(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(KeyCombinationText(combination(2, 0x01, {0x33, 0x2F})), QString::fromUtf8("LCTRL + Ö + Å"));
}

// A non-empty text always assigns the keys. An empty one assigns them for three owner kinds and
// posts the default for the rest, including the unlisted value 4.
TEST(KeyCombinationHandOff, KeysAlwaysEmptyByOwnerKind) {
    struct Case {
        const char* text;
        int ownerKind;
        KeyCombinationHandOff expected;
    };
    using enum KeyCombinationHandOff;
    const Case cases[] = {
        {"A", OWNER_KIND_JOSTREL, AssignKeys},
        {"A", OWNER_KIND_HARVEX, AssignKeys},
        {"A", OWNER_KIND_HARVEXPRO, AssignKeys},
        {"A", OWNER_KIND_HARVEX3389, AssignKeys},
        {"A", OWNER_KIND_NONE, AssignKeys},
        {"", OWNER_KIND_JOSTREL, PostDefault},
        {"", OWNER_KIND_HARVEX, AssignKeys},
        {"", OWNER_KIND_HARVEXPRO, AssignKeys},
        {"", OWNER_KIND_HARVEX3389, AssignKeys},
        {"", OWNER_KIND_NONE, PostDefault},
        {"", 4, PostDefault},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HandOffOf(QString::fromLatin1(c.text), c.ownerKind), c.expected) << c.text << c.ownerKind;
}

// Valid indices run from 0 to 8. The table is offset by one, so -1 and 9 look up the empty titles
// at both ends.
TEST(KeyCombinationPanel, TitleByButtonIndex) {
    const char* const titles[] = {"",       "Left Button", "Right Button", "Side 1", "Side 2",
                                  "DPI UP", "DPI DOWN",    "SCROLL UP",    "SCROLL", "SCROLL DOWN",
                                  ""};
    for (int index = -1; index <= 9; ++index)
        EXPECT_EQ(ButtonKeyboardPanelTitle(index), QString::fromLatin1(titles[index + 1])) << index;
}

} // namespace
