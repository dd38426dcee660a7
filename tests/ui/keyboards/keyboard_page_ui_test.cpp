// The keyboard page's own behaviour with no keyboard present: its popup, its refusals, its
// strip and its keys.
#include "controls/ui/test_num_pad.h"
#include "device/device_macro.h"
#include "e2e/keyboards/keyboard_page_fixture.h"
#include "keyboards/function_popup.h"
#include "platform/profile_settings.h"

#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>

namespace kbtest {
namespace {

// Index of the key that shows caption "A"; the full-block test leaves out only this key, so it is
// the key that finds no room.
constexpr int kA = 64;
// Picker command that pickFor sends; picking it gives key 0 the caption "C" and sets its record's
// Target[6] to 0x10.
constexpr UINT kPickerC = 1049;
// Raw virtual-key and scan codes for A, the same pair as the first entry of the strip test's key
// list.
constexpr std::uint8_t kVkA = 0x41;
constexpr std::uint8_t kScanA = 0x1E;

// Builds a macro with no steps whose name holds at most name.size() characters, so a longer name
// is cut at that length; the rest of the name array stays as DeviceMacro's default leaves it.
DeviceMacro macroNamed(const char* name) {
    DeviceMacro macro;
    macro.itemCount = DEVICE_MACRO_NO_STEPS;
    std::copy_n(name, std::min<std::size_t>(std::strlen(name), macro.name.size()), macro.name.begin());
    return macro;
}

// Collects each item's m_strText in menu order, so a comparison checks the order and the exact
// spacing of the entries.
QStringList texts(const CMenuXP& menu) {
    QStringList all;
    for (int i = 0; i < menu.ItemCount(); ++i)
        all << menu.ItemAt(i)->m_strText;
    return all;
}

// theDeviceMacros is global, so clearing it when each test ends keeps the macros set by one test
// out of the next.
class KeyboardPageUiTest : public KeyboardPageTest {
protected:
    ~KeyboardPageUiTest() override { theDeviceMacros.clear(); }
};

TEST_F(KeyboardPageUiTest, ThePopupListsItsCommandsAndTheDeviceMacros) {
    // The third name is 20 characters long, and the expected submenu shows it whole.
    theDeviceMacros = {macroNamed("one"), macroNamed("two"), macroNamed("ABCDEFGHIJKLMNOPQRST")};
    FullKeyboardPage& shown = openPage();
    shown.BuildPopupMenu();
    CMenuXP* button = shown.PopupMenu();
    ASSERT_NE(button, nullptr);
    // The two trailing spaces of "MULTIMEDIA  " and "DISABLE  " belong to the entries' text and
    // must match.
    EXPECT_EQ(texts(*button), QStringList({QStringLiteral("DEFAULT"), QStringLiteral("KEYBOARD"),
                                           QStringLiteral("MOUSE"), QStringLiteral("MULTIMEDIA  "),
                                           QStringLiteral("MACRO"), QStringLiteral("DISABLE  ")}));
    CMenuXP* macros = nullptr;
    // The macro submenu is found as the child menu holding the MACRO STOP action rather than by
    // its position.
    for (CMenuXP* sub : button->findChildren<CMenuXP*>()) {
        if (sub->FindAction(ID_POPUP_MACRO_STOP) != nullptr)
            macros = sub;
    }
    ASSERT_NE(macros, nullptr);
    EXPECT_EQ(texts(*macros), QStringList({QStringLiteral("MACRO STOP"), QStringLiteral("one"),
                                           QStringLiteral("two"), QStringLiteral("ABCDEFGHIJKLMNOPQRST")}));
    // Three macros take the ids ID_POPUP_FIRST_MACRO + 0, + 1 and + 2; + 3 must not exist, so no
    // id is given past the last macro.
    EXPECT_NE(macros->FindAction(ID_POPUP_FIRST_MACRO + 2), nullptr);
    EXPECT_EQ(macros->FindAction(ID_POPUP_FIRST_MACRO + 3), nullptr);

    // The menu is popped up and events are processed before grabbing, so its geometry and painting
    // exist when the pixels are read.
    button->popup(shown.mapToGlobal(QPoint(1300, 140)));
    QCoreApplication::processEvents();
    saveScreenshot(*button, QStringLiteral("keyboard_popup.png"));
    // MOUSE, MULTIMEDIA and MACRO draw the arrow of their submenu at the right; no other entry does.
    const QImage picture = button->grab().toImage();
    for (QAction* action : button->actions()) {
        if (action->isSeparator())
            continue;
        const QRect row = button->actionGeometry(action);
        // The rightmost 16 pixels of the row: x runs from row.right() - 15 through row.right().
        const QRect column(row.right() - 15, row.top(), 16, row.height());
        // The row's top-right corner is taken as its background colour; any pixel in the column
        // that differs from it counts as drawn.
        const QRgb background = picture.pixel(row.right(), row.top());
        int marked = 0;
        for (int y = column.top(); y <= column.bottom(); ++y) {
            for (int x = column.left(); x <= column.right(); ++x)
                marked += picture.pixel(x, y) != background ? 1 : 0;
        }
        // More than 8 differing pixels must occur exactly when the entry has a submenu; the count
        // is printed on failure.
        EXPECT_EQ(marked > 8, action->menu() != nullptr) << action->text().toStdString() << " " << marked;
    }
    button->close();
    // After DestroyPopupMenu the page no longer holds a popup, so PopupMenu returns null.
    shown.DestroyPopupMenu();
    EXPECT_EQ(shown.PopupMenu(), nullptr);
}

// A file fills the block with every key but A (the Fn key included); A is refused.
TEST_F(KeyboardPageUiTest, AFullBlockRefusesANewKeyAndGivesItItsFaceBack) {
    FullReprogramBlock full = EmptyReprogramBlock();
    // Records are added in key order, skipping kA, until either the key count or the block's
    // record capacity is reached; after opening, the page must hold 110 records.
    for (int key = 0; key < static_cast<int>(FULL_KEY_COUNT) && full.Count < FULL_REMAP_RECORD_COUNT; ++key) {
        if (key != kA)
            full.Records[full.Count++] = record(key, false, {{3, 0x08}});
    }
    // The block is encoded, written as a .QXK file and loaded through Open, with the scripted file
    // dialog answering with its path.
    const FullReprogramImage image = full.encode();
    const QString path = firmwaretest::writeFile(bench.path(QStringLiteral("full.QXK")),
                                                 std::vector<BYTE>(image.begin(), image.end()));
    FullKeyboardPage& shown = openPage();
    prompts->expectFileDialog(path);
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idOpen), Qt::LeftButton);
    ASSERT_EQ(shown.RecordCount(), 110);

    // Picking C for A must be refused: the last prompt mentions "full", the block is unchanged,
    // and A keeps its own white caption.
    pickFor(kA, {kPickerC});
    EXPECT_TRUE(prompts->texts().last().contains(QStringLiteral("full")));
    EXPECT_EQ(shown.WorkBlock(), full);
    EXPECT_EQ(stateOf(shown, kA).lowerText, QStringLiteral("A"));
    EXPECT_EQ(stateOf(shown, kA).lowerColour, RGB(255, 255, 255));
    // A key already in the block can still be changed.
    pickFor(0, {kPickerC});
    // Changing key 0 rewrites its existing record instead of adding one, so Target[6] takes the
    // picked value 0x10.
    EXPECT_EQ(shown.WorkBlock().Records[0].Target[6], 0x10);
    EXPECT_EQ(stateOf(shown, 0).lowerText, QStringLiteral("C"));
}

TEST_F(KeyboardPageUiTest, AFailedSaveKeepsTheRememberedPath) {
    FullKeyboardPage& shown = openPage();
    const QString section = QStringLiteral("Path");
    // The remembered path is seeded first, so the test can see that a failed save leaves it alone.
    platform::WriteProfileString(section, QStringLiteral("ZephykData"),
                                 bench.path(QStringLiteral("kept.QXK")));
    // The folder does not exist, so this save fails: a message is shown and the remembered path
    // stays kept.QXK.
    prompts->expectFileDialog(bench.path(QStringLiteral("missing/folder/new.QXK")));
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idSave), Qt::LeftButton);
    EXPECT_FALSE(prompts->texts().last().isEmpty());
    EXPECT_EQ(platform::GetProfileString(section, QStringLiteral("ZephykData")),
              bench.path(QStringLiteral("kept.QXK")));

    // A save that succeeds replaces the remembered path with the new file.
    prompts->expectFileDialog(bench.path(QStringLiteral("new.QXK")));
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idSave), Qt::LeftButton);
    EXPECT_EQ(platform::GetProfileString(section, QStringLiteral("ZephykData")),
              bench.path(QStringLiteral("new.QXK")));
}

TEST_F(KeyboardPageUiTest, ANameSavedWithoutATypeGetsQxkAndOpenProposesIt) {
    FullKeyboardPage& shown = openPage();
    // The name has no extension; the page saves mine.QXK and nothing under the bare name, and it
    // remembers the .QXK path.
    prompts->expectFileDialog(bench.path(QStringLiteral("mine")));
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idSave), Qt::LeftButton);
    const QString saved = bench.path(QStringLiteral("mine.QXK"));
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_FALSE(QFileInfo::exists(bench.path(QStringLiteral("mine"))));
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("Path"), QStringLiteral("ZephykData")), saved);

    // Save proposes that file again; Open proposes its name in the data folder.
    prompts->expectFileDialog(QString());
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idSave), Qt::LeftButton);
    prompts->expectFileDialog(QString());
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idOpen), Qt::LeftButton);
    // Three dialogs were recorded in order: the first save, the second save and the open, which is
    // why entries 1 and 2 are checked.
    const auto dialogs = prompts->fileDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[1].proposed, saved);
    // Save says "save file" in Korean in every language, as the other key-map pages do.
    EXPECT_EQ(dialogs[1].title, QStringLiteral("파일저장"));
    EXPECT_EQ(dialogs[2].proposed, QDir(shown.DataFolder()).filePath(QStringLiteral("mine.QXK")));
    EXPECT_EQ(dialogs[2].filter, QStringLiteral("Zephyk Data file (*.QXK)"));
}

// A file of exactly FULL_REPROGRAM_BLOCK_SIZE bytes (4193, as the message states) filled with
// spaces lacks the mark; the exact refusal text is scripted, and the block must stay as it was
// before.
TEST_F(KeyboardPageUiTest, AFileOfTheRightSizeWithoutTheMarkIsRefusedWithTheReason) {
    FullKeyboardPage& shown = openPage();
    const FullReprogramBlock before = shown.WorkBlock();
    const QString path = firmwaretest::writeFile(bench.path(QStringLiteral("other.QXK")),
                                                 std::vector<BYTE>(FULL_REPROGRAM_BLOCK_SIZE, 0x20));
    prompts->expectFileDialog(path);
    prompts->expectMessage(
        QStringLiteral("\"other.QXK\" was not opened: its 4193 bytes do not begin with "
                       "\"REPROGRAM00\", the mark of a key-map file. Nothing was changed."));
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idOpen), Qt::LeftButton);
    // scriptDone confirms that the scripted dialog and message were both used.
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(shown.WorkBlock(), before);
}

// Seven keys go down, but the strip joins only the first six with " + "; releasing every key
// empties the text and hides the strip.
TEST_F(KeyboardPageUiTest, TheStripNamesTheHeldKeysSixAtMost) {
    FullKeyboardPage& shown = openPage();
    const std::uint8_t keys[7][2] = {{0x41, 0x1E}, {0x53, 0x1F}, {0x44, 0x20}, {0x46, 0x21},
                                     {0x47, 0x22}, {0x48, 0x23}, {0x4A, 0x24}};
    for (const auto& key : keys)
        shown.OnRawKey(key[0], 1, key[1]);
    shown.OnRawKey(kVkA, 1, kScanA); // auto-repeat: no second entry
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.PressedKeysShownText(), QStringLiteral("A + S + D + F + G + H"));
    EXPECT_EQ(shown.MessageStrip()->m_strText, shown.PressedKeysShownText());
    EXPECT_TRUE(shown.MessageStrip()->m_bShowText);
    for (const auto& key : keys)
        shown.OnRawKey(key[0], 0, key[1]);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.PressedKeysShownText(), QString());
    EXPECT_FALSE(shown.MessageStrip()->m_bShowText);
}

// On this page the held mouse buttons follow the keys; the double space before "M-L" and "M-R" is
// part of the expected text.
TEST_F(KeyboardPageUiTest, TheMarrowinStripAlsoNamesTheMouseButtons) {
    auto& shown = openPage<CAmbrelFull>();
    shown.RawMouseButtons().left = true;
    shown.RawMouseButtons().right = true;
    shown.UpdatePressedKeysText();
    // UpdatePressedKeysText is called by hand because setting RawMouseButtons alone does not
    // refresh the strip.
    EXPECT_EQ(shown.PressedKeysShownText(), QStringLiteral("M-L +  M-R"));
    shown.OnRawKey(kVkA, 1, kScanA);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.PressedKeysShownText(), QStringLiteral("A +  M-L +  M-R"));
    shown.OnRawKey(kVkA, 0, kScanA);
    shown.RawMouseButtons() = {};
    shown.UpdatePressedKeysText();
    EXPECT_EQ(shown.PressedKeysShownText(), QString());
}

TEST_F(KeyboardPageUiTest, EnterEscapeSpaceAndF1CloseNothing) {
    FullKeyboardPage& shown = openPage();
    // None of these keys may reach the hub or hide the page; only the Close button ends the
    // program, sending ID_TRAY_EXIT exactly once.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_F1, Qt::Key_Super_L}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&shown, &press);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(hub.received.empty());
    EXPECT_TRUE(shown.isVisible());
    // Close ends the program through the hub.
    QTest::mouseClick(shown.CommandButton(IDCANCEL), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(hub.count(ID_TRAY_EXIT), 1);
}

TEST_F(KeyboardPageUiTest, TheCommandButtonsStandInTheirPlaces) {
    FullKeyboardPage& shown = openPage();
    // Fixed geometry of each command button on the page; every listed button must also be visible.
    const std::pair<UINT, QRect> places[] = {
        {IDCANCEL, {1546, 4, 14, 14}},
        {CZephykDlg::kSettings.idMin, {1530, 4, 14, 14}},
        {CZephykDlg::kSettings.idReset, {1420, 40, 61, 28}},
        {CZephykDlg::kSettings.idFnCheck, {93, 416, 62, 60}},
        {CZephykDlg::kSettings.idOpen, {1282, 40, 61, 28}},
        {CZephykDlg::kSettings.idSave, {1351, 40, 61, 28}},
        {CZephykDlg::kSettings.idMacro, {1488, 40, 61, 28}},
        {CZephykDlg::kSettings.idHomePage, {2, 10, 173, 54}},
    };
    for (const auto& [id, rect] : places) {
        EXPECT_EQ(shown.CommandButton(id)->geometry(), rect) << id;
        EXPECT_TRUE(shown.CommandButton(id)->isVisible()) << id;
    }
    // With no keyboard present, OK and firmware update stay hidden and the firmware text reads
    // "DISCONNECTED!".
    EXPECT_FALSE(shown.CommandButton(IDOK)->isVisible());
    EXPECT_FALSE(shown.CommandButton(CZephykDlg::kSettings.idFwUpdate)->isVisible());
    EXPECT_EQ(shown.FirmwareText(), QStringLiteral("DISCONNECTED!"));
    EXPECT_EQ(shown.size(), QSize(FULL_PAGE_WIDTH, FULL_PAGE_HEIGHT));
    // No key tiles overlap.
    for (std::size_t i = 0; i < FULL_KEY_COUNT; ++i) {
        for (std::size_t j = i + 1; j < FULL_KEY_COUNT; ++j) {
            if (shown.KeyTile(i)->isVisible() && shown.KeyTile(j)->isVisible()) {
                EXPECT_FALSE(shown.KeyTile(i)->geometry().intersects(shown.KeyTile(j)->geometry()))
                    << i << " " << j;
            }
        }
    }
}

} // namespace
} // namespace kbtest
