/*
 * Checks the import of text macro files. ParseMcrLines turns lines into MacroEvents that follow a
 * leading start event and lists the 1-based numbers of lines it rejects, McrMacroName takes a
 * macro name from a path, and ImportMcrFile reads a file, parses it and stores the macro in a
 * MacroList, replacing one of the same name. Line cases run as a parameterised table named through
 * macrotest::CaseName, and file cases first write bytes into a temporary folder. The expectations
 * pin down that Click and KeyPress expand into down, a 100 ms delay and up, and that unknown
 * actions are dropped without being counted as skipped.
 */
#include "case_names.h"
#include "macros/mcr_import.h"

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr std::int32_t kKeyA = 0x1E41;     // "A": vk 0x41, scan 0x1E
constexpr std::int32_t kKeyEnter = 0x1C0D; // "Enter"

// Takes the flags unsigned so that values with the top bit set, such as the wheel word, can be
// written as plain hex, then casts them to the signed field MacroEvent::mouse takes.
MacroEvent mouse(std::int32_t x, std::int32_t y, std::uint32_t flags) {
    return MacroEvent::mouse(x, y, static_cast<std::int32_t>(flags));
}

// One table row: its name, the input lines, the events expected after the start event, and the
// 1-based line numbers expected in skippedLines.
struct LineCase {
    const char* what;
    QStringList lines;
    std::vector<MacroEvent> events; // after the start event
    std::vector<int> skipped;
};

class McrLines : public testing::TestWithParam<LineCase> {};

TEST_P(McrLines, BecomeEvents) {
    // The macro name plays no part in the events, so any name serves here.
    const McrParse parsed = ParseMcrLines(QStringLiteral("n"), GetParam().lines);
    // Every parse begins with the start event, so it is prepended here and the rows list only what
    // follows it.
    std::vector<MacroEvent> expected = {MacroEvent::start()};
    expected.insert(expected.end(), GetParam().events.begin(), GetParam().events.end());
    EXPECT_THAT(parsed.macro.events, ElementsAreArray(expected));
    EXPECT_THAT(parsed.skippedLines, ElementsAreArray(GetParam().skipped));
}

INSTANTIATE_TEST_SUITE_P(
    Import, McrLines,
    testing::Values(
        LineCase{"click with C coordinates",
                 {"Mouse : C120 : C45 : Click"},
                 {mouse(120, 45, 0x0002), MacroEvent::delay(100), mouse(120, 45, 0x0004)},
                 {}},
        LineCase{"right click",
                 {"MOUSE : 1 : 2 : RightClick"},
                 {mouse(1, 2, 0x0008), MacroEvent::delay(100), mouse(1, 2, 0x0010)},
                 {}},
        LineCase{"every button action",
                 {"Mouse:1:2:LeftButtonDown", "Mouse:1:2:LeftButtonUp", "Mouse:1:2:RightButtonDown",
                  "Mouse:1:2:RightButtonUp", "Mouse:1:2:MiddleButtonDown", "Mouse:1:2:MiddleButtonUp"},
                 {mouse(1, 2, 0x02), mouse(1, 2, 0x04), mouse(1, 2, 0x08), mouse(1, 2, 0x10),
                  mouse(1, 2, 0x20), mouse(1, 2, 0x40)},
                 {}},
        LineCase{
            "wheel keeps its signed delta", {"Mouse : 5 : 6 : Wheel : -120"}, {mouse(5, 6, 0xFF880800u)}, {}},
        LineCase{"coordinates: after the last C, signs, junk",
                 {"Mouse : xC1C-7 : abc : LeftButtonDown", "Mouse : +12px : 99999999999 : LeftButtonUp"},
                 {mouse(-7, 0, 0x02), mouse(12, 2147483647, 0x04)},
                 {}},
        LineCase{"mouse actions are case-sensitive; others are passed over",
                 {"Mouse : 1 : 2 : leftbuttondown", "Mouse : 10 : 20 : Move"},
                 {},
                 {}},
        LineCase{"delay, any case",
                 {"Delay : 250", "delay 40"},
                 {MacroEvent::delay(250), MacroEvent::delay(40)},
                 {}},
        LineCase{"delay without blank or number, or negative",
                 {"DELAY:250", "DELAY : soon", "DELAY : -5", "DELAY : 10"},
                 {MacroEvent::delay(10)},
                 {1, 2, 3}},
        LineCase{"key actions in any case",
                 {"Keyboard : A : KeyDown", "Keyboard : A : KEYUP", "keyboard : A : keypress"},
                 {MacroEvent::key(kKeyA, 1), MacroEvent::key(kKeyA, 2), MacroEvent::key(kKeyA, 1),
                  MacroEvent::delay(100), MacroEvent::key(kKeyA, 2)},
                 {}},
        LineCase{"an unknown key name repeats the last key",
                 {"Keyboard : Enter : KeyDown", "Keyboard : a : KeyUp"},
                 {MacroEvent::key(kKeyEnter, 1), MacroEvent::key(kKeyEnter, 2)},
                 {}},
        LineCase{"an unknown key before any key is skipped",
                 {"Keyboard : nosuchkey : KeyDown", "Keyboard : A : KeyDown"},
                 {MacroEvent::key(kKeyA, 1)},
                 {1}},
        LineCase{"a key line without separator is skipped, an unknown action passed over",
                 {"Keyboard : A : KeyDown", "KEYBOARD", "Keyboard : A : Twist"},
                 {MacroEvent::key(kKeyA, 1)},
                 {2}},
        LineCase{"other lines are ignored", {"", "; comment", "Wait : 5", "Text : hello"}, {}, {}},
        LineCase{"the kind is looked for in field 0 only", {"Comment : MOUSE : 1 : 2 : Click"}, {}, {}}),
    macrotest::CaseName());

// Even with no lines the macro carries the given name, the fixed options and repeat word of a new
// macro, and the start event alone.
TEST(McrImport, NewMacroHasTheNewMacroSettings) {
    const McrParse parsed = ParseMcrLines(QStringLiteral("name"), {});
    EXPECT_EQ(parsed.macro.name, QStringLiteral("name"));
    EXPECT_THAT(parsed.macro.options, ElementsAre(113, 114, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(parsed.macro.repeat, 0x10424);
    EXPECT_THAT(parsed.macro.events, ElementsAre(MacroEvent::start()));
}

// Only the folder and the last extension are removed, so "a.b.mcr" keeps "a.b"; the extension
// matches in any case, and a name without a dot stays whole.
TEST(McrImport, NameFromTheFileName) {
    EXPECT_EQ(McrMacroName(QStringLiteral("/some/folder/a.b.mcr")), QStringLiteral("a.b"));
    EXPECT_EQ(McrMacroName(QStringLiteral("plain.MCR")), QStringLiteral("plain"));
    EXPECT_EQ(McrMacroName(QStringLiteral("/x/nodot")), QStringLiteral("nodot"));
}

class McrFile : public testing::Test {
protected:
    // A failed open is recorded as a test failure, but the path is still returned so the caller
    // goes on with a missing file.
    QString write(const char* name, const QByteArray& bytes) {
        QFile file(m_folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Removed with the fixture, so each test starts from an empty folder.
    QTemporaryDir m_folder;
};

TEST_F(McrFile, ImportingTwiceLeavesOneMacroOfTheName) {
    // KeyPress expands into down, a 100 ms delay and up, which is why five events are expected
    // after the start event.
    const QString path = write("walk.mcr", "Keyboard : A : KeyPress\r\nDELAY : 250\r\n");
    MacroList list = {CMacro::New(QStringLiteral("other"))};
    const McrImportResult first = ImportMcrFile(path, list);
    ASSERT_TRUE(first.ok());
    // The new macro is appended after "other", so it lands at index 1.
    EXPECT_EQ(first->index, 1);
    const McrImportResult second = ImportMcrFile(path, list);
    // The second import finds "walk" at index 1 and overwrites it there instead of appending, so
    // the list stays at two macros.
    EXPECT_EQ(second->index, 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, QStringLiteral("walk"));
    EXPECT_THAT(list[1].events,
                ElementsAre(MacroEvent::start(), MacroEvent::key(kKeyA, 1), MacroEvent::delay(100),
                            MacroEvent::key(kKeyA, 2), MacroEvent::delay(250)));
}

TEST_F(McrFile, AFileWithoutKnownLinesStillReplacesItsNamesake) {
    MacroList list = {CMacro::New(QStringLiteral("junk"))};
    // The extra delay shows that the old events are thrown away rather than merged with the new
    // ones.
    list[0].events.push_back(MacroEvent::delay(9));
    QByteArray garbage;
    // Multiplying by 37 and masking spreads the 4096 bytes over every byte value, so no line can
    // be recognised.
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 37) & 0xFF)); // NULs, stray bytes, no line ends
    const McrImportResult result = ImportMcrFile(write("junk.mcr", garbage), list);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_THAT(list[0].events, ElementsAre(MacroEvent::start()));
}

// A path that does not exist reports Missing, a folder reports Failed, and neither case adds a
// macro.
TEST_F(McrFile, MissingFilesAndFoldersAddNothing) {
    MacroList list;
    EXPECT_EQ(macroFileStatus(ImportMcrFile(m_folder.filePath(QStringLiteral("none.mcr")), list)),
              MacroFileStatus::Missing);
    EXPECT_EQ(macroFileStatus(ImportMcrFile(m_folder.path(), list)), MacroFileStatus::Failed);
    EXPECT_THAT(list, IsEmpty());
}

} // namespace
