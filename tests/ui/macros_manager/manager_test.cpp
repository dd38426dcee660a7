/*
 * Drives the macro manager dialog against a simulated device on a simulated bus, with its macro
 * file in a temporary folder and every message and file choice answered by scripted prompts. The
 * tests click its buttons, drag between its two lists, press keys and open its child editors,
 * recorder and viewer through whenShown callbacks. Each test then checks the PC list against the
 * saved macro file, the device list against theDeviceMacros, and the device's flash from
 * KRAM_TABLE_ADDR against the "KRAM" header followed by buildKramImage. Failures such as an
 * unreadable store, damaged or oversized files and a mid-write unplug must leave the lists, the
 * file and the flash unchanged.
 */
#include "controls/ui/text_progress_ctrl.h"
#include "devsim/faults.h"
#include "macros/macro_strings.h"
#include "macros/mcr_import.h"
#include "macros/ui/macro_edit.h"
#include "macros/ui/macro_rec.h"
#include "macros/ui/macro_viewer.h"
#include "manager_fixture.h"
#include "platform/string_table.h"
#include "support/odd_files.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace macrotest;
using platform::PromptAnswer;

// The start of the message shown when the device list already holds DEVICE_MACROS_MAX macros.
const QString kDeviceFull = QStringLiteral("The maximum number of macros");

TEST_F(ManagerTest, OpensWithThePcMacrosAndTheDeviceStore) {
    plug();
    // The store is written before the manager opens, so opening has to read Beta back from the
    // device.
    seedStore({typing(QStringLiteral("Beta"), 2)});
    CMacroDlg& dialog = open();

    EXPECT_EQ(rowTexts(dialog.MacroList()), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(rowTexts(dialog.DeviceMacroList()), QStringList{"Beta"});
    EXPECT_EQ(dialog.MacroList().currentRow(), 0);
    EXPECT_TRUE(dialog.StoreRead());
    EXPECT_EQ(dialog.m_strMacroFile, m_macroFile);

    // The dialog takes its skin's size, and the lists, the gauge and the convert button sit at
    // fixed positions on that skin.
    EXPECT_EQ(dialog.size(), QSize(CMacroDlg::kSkinWidth, CMacroDlg::kSkinHeight));
    EXPECT_EQ(dialog.MacroList().geometry(), QRect(51, 65, 114, 435));
    EXPECT_EQ(dialog.DeviceMacroList().geometry(), QRect(333, 65, 114, 407));
    EXPECT_EQ(dialog.Gauge().geometry(), QRect(321, 476, 238, 28));
    EXPECT_EQ(dialog.Button(CMacroDlg::IDC_MACRO_TO_DEVICE)->geometry(), QRect(284, 152, 34, 92));
    EXPECT_EQ(dialog.Button(IDOK)->text(), QStringLiteral("APPLY"));
    EXPECT_EQ(dialog.Button(CMacroDlg::IDC_MACRO_ADD_FILE)->text(), QStringLiteral("Add File"));
    EXPECT_FALSE(dialog.Button(CMacroDlg::IDC_MACRO_HELP)->isVisible());

    // The gauge's range is the keyboard store's size, and its position is the store use of the
    // device macros just read, which is above zero here because Beta is stored.
    EXPECT_EQ(dialog.Gauge().GetRange(false), 0xEA00);
    EXPECT_EQ(dialog.Gauge().GetPos(),
              static_cast<int>(DeviceMacroStoreUse(theDeviceMacros, MACRO_DEVICE_KEYBOARD)));
    EXPECT_GT(dialog.Gauge().GetPos(), 0);
    EXPECT_TRUE(dialog.Gauge().DisplayText().startsWith(QLatin1Char('[')))
        << dialog.Gauge().DisplayText().toStdString();
    EXPECT_EQ(g_pMacroDlg, &dialog);
    // The hub hands raw input to the macro dialogs through it while it exists.
    EXPECT_EQ(rawinput::macroRouting(), &dialog);

    EXPECT_TRUE(saveScreenshot(dialog.grab().toImage(), "macro_manager"));
    m_dialog.reset();
    EXPECT_EQ(g_pMacroDlg, nullptr);
    // Destroying the dialog clears both the global pointer and the raw-input routing.
    EXPECT_EQ(rawinput::macroRouting(), nullptr);
}

TEST_F(ManagerTest, CopyAndDeleteChangeTheListAndTheFileAtOnce) {
    plug();
    CMacroDlg& dialog = open();
    dialog.MacroList().setCurrentRow(0);
    click(dialog, CMacroDlg::IDC_MACRO_COPY);
    dialog.MacroList().setCurrentRow(0);
    click(dialog, CMacroDlg::IDC_MACRO_COPY);
    // The copies take the next free "Macro Copy" numbers and are appended at the end of the list,
    // and the file is saved at each copy.
    const QStringList copied{"Alpha", "Beta", "Macro Copy 1", "Macro Copy 2"};
    EXPECT_EQ(rowTexts(dialog.MacroList()), copied);
    EXPECT_EQ(names(fileMacros(m_macroFile)), copied);
    // The copy at index 2 was made from Alpha, so it has the same events.
    EXPECT_EQ(theMacros[2].events, theMacros[0].events);

    // Asked first; No keeps it.
    dialog.MacroList().setCurrentRow(1);
    // The prompt names the macro and the action, and the answer decides whether anything is
    // removed.
    m_prompts->expectMessage(QStringLiteral("Beta DELETE"), PromptAnswer::No);
    click(dialog, CMacroDlg::IDC_MACRO_DELETE);
    EXPECT_EQ(names(theMacros), copied);
    m_prompts->expectMessage(QStringLiteral("Beta DELETE"), PromptAnswer::Yes);
    click(dialog, CMacroDlg::IDC_MACRO_DELETE);
    const QStringList left{"Alpha", "Macro Copy 1", "Macro Copy 2"};
    EXPECT_EQ(rowTexts(dialog.MacroList()), left);
    EXPECT_EQ(names(fileMacros(m_macroFile)), left);
    EXPECT_TRUE(m_prompts->scriptDone());

    // Without a selection nothing happens.
    dialog.MacroList().clearSelection();
    click(dialog, CMacroDlg::IDC_MACRO_COPY);
    click(dialog, CMacroDlg::IDC_MACRO_DELETE);
    // With no selected row, copy and delete leave the list unchanged and raise no prompt, since
    // none is scripted.
    EXPECT_EQ(names(theMacros), left);
}

TEST_F(ManagerTest, NewRecordedAndEditedMacrosAreSavedAndTheDeviceMacroFollowsAnEdit) {
    plug();
    CMacroDlg& dialog = open();
    dialog.MacroList().setCurrentRow(1);
    click(dialog, CMacroDlg::IDC_MACRO_TO_DEVICE);
    ASSERT_EQ(deviceNames(), QStringList{"Beta"});
    // Beta is now on the device; its step count is kept to check that the device macro follows the
    // edit.
    const std::size_t stepsBefore = theDeviceMacros[0].items.size();

    whenShown<CMacroEdit>([](CMacroEdit& editor) {
        ASSERT_NE(editor.macro, nullptr);
        // skipIndex is the row being edited, here 1.
        EXPECT_EQ(editor.skipIndex, 1);
        editor.macro->events.push_back(MacroEvent::key(macroKeyCode(0x5A, 0), MACRO_KEY_PRESS));
        editor.EndDialog(IDOK);
    });
    dialog.OnDblClkMacroList(1);
    QCoreApplication::processEvents(); // the posted "=>"
    // The edit added one key event, and the file is saved with the edited Beta.
    EXPECT_EQ(theMacros[1].events.size(), typing(QStringLiteral("Beta"), 2).events.size() + 1);
    EXPECT_EQ(fileMacros(m_macroFile)[1], theMacros[1]);
    ASSERT_EQ(deviceNames(), QStringList{"Beta"});
    // The device copy of Beta is rebuilt from the edited macro and gains one step.
    EXPECT_EQ(theDeviceMacros[0].items.size(), stepsBefore + 1);

    whenShown<CMacroEdit>([](CMacroEdit& editor) {
        // For NEW, skipIndex is the current count of macros, 2, the index the new macro will take.
        EXPECT_EQ(editor.skipIndex, 2);
        *editor.macro = typing(QStringLiteral("Gamma"), 1);
        editor.EndDialog(IDOK);
    });
    click(dialog, CMacroDlg::IDC_MACRO_NEW);
    whenShown<CMacroRec>([](CMacroRec& recorder) {
        // The recorder is opened with the manager as its owner.
        EXPECT_EQ(g_pMacroRecOwner, g_pMacroDlg);
        *recorder.macro = typing(QStringLiteral("Macro Rec. 1"), 3);
        recorder.EndDialog(IDOK);
    });
    click(dialog, CMacroDlg::IDC_MACRO_REC);
    const QStringList expected{"Alpha", "Beta", "Gamma", "Macro Rec. 1"};
    EXPECT_EQ(rowTexts(dialog.MacroList()), expected);
    // The recorded macro is appended as row 3 and selected, and all four names are saved.
    EXPECT_EQ(dialog.MacroList().currentRow(), 3);
    EXPECT_EQ(names(fileMacros(m_macroFile)), expected);

    // A cancelled editor changes nothing.
    whenShown<CMacroEdit>([](CMacroEdit& editor) {
        editor.macro->name = QStringLiteral("Changed");
        editor.EndDialog(IDCANCEL);
    });
    dialog.MacroList().setCurrentRow(0);
    click(dialog, CMacroDlg::IDC_MACRO_EDIT);
    // Cancel throws the editor's change to the name away.
    EXPECT_EQ(names(theMacros), expected);
}

TEST_F(ManagerTest, FilesAreChosenThroughThePrompts) {
    plug();
    CMacroDlg& dialog = open();

    const QString saved = m_folder.filePath(QStringLiteral("chosen"));
    m_prompts->expectFileDialog(saved);
    click(dialog, CMacroDlg::IDC_MACRO_SAVE_AS);
    // Save As adds ".mac" to the chosen name, remembers that path and writes the current list into
    // it.
    EXPECT_EQ(dialog.m_strMacroFile, saved + QStringLiteral(".mac"));
    EXPECT_EQ(RememberedMacroFile(), dialog.m_strMacroFile);
    EXPECT_EQ(fileMacros(dialog.m_strMacroFile), theMacros);
    // Later changes go to the chosen file.
    dialog.MacroList().setCurrentRow(0);
    click(dialog, CMacroDlg::IDC_MACRO_COPY);
    EXPECT_EQ(fileMacros(dialog.m_strMacroFile).size(), 3u);
    // The copy goes to the chosen file only; the first file keeps its two macros.
    EXPECT_EQ(fileMacros(m_macroFile).size(), 2u);

    // OPEN replaces the list and saves nothing.
    const QString other = m_folder.filePath(QStringLiteral("other.mac"));
    ASSERT_TRUE(SaveMacroFile(other, {typing(QStringLiteral("Other"), 1)}));
    m_prompts->expectFileDialog(other);
    click(dialog, CMacroDlg::IDC_MACRO_OPEN);
    EXPECT_EQ(rowTexts(dialog.MacroList()), QStringList{"Other"});
    // OPEN replaces the list and the path in use without writing to either file.
    EXPECT_EQ(dialog.m_strMacroFile, other);

    // A damaged file is refused with a message: the list and the file in use stay.
    const QString damaged = m_folder.filePath(QStringLiteral("damaged.mac"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("05000000ffff"));
    file.close();
    m_prompts->expectFileDialog(damaged);
    // The message names the damaged file, and after it the list and the path stay on other.mac.
    m_prompts->expectMessage(QStringLiteral("damaged.mac"));
    click(dialog, CMacroDlg::IDC_MACRO_OPEN);
    EXPECT_EQ(rowTexts(dialog.MacroList()), QStringList{"Other"});
    EXPECT_EQ(dialog.m_strMacroFile, other);

    // ADD FILE merges a macro file and imports a text export, then saves.
    const QString merged = m_folder.filePath(QStringLiteral("more.MAC"));
    // The upper-case extension is still read as a macro file.
    ASSERT_TRUE(
        SaveMacroFile(merged, {typing(QStringLiteral("Other"), 3), typing(QStringLiteral("More"), 1)}));
    m_prompts->expectFileDialog(merged);
    click(dialog, CMacroDlg::IDC_MACRO_ADD_FILE);
    const QString mcr = m_folder.filePath(QStringLiteral("typed.mcr"));
    QFile text(mcr);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // A text export is imported as one macro named after its base name, "typed".
    text.write("Keyboard : A : KeyDown\nDELAY : 50\nKeyboard : A : KeyUp\n");
    text.close();
    m_prompts->expectFileDialog(mcr);
    click(dialog, CMacroDlg::IDC_MACRO_ADD_FILE);
    const QStringList all{"Other", "More", "typed"};
    EXPECT_EQ(rowTexts(dialog.MacroList()), all);
    EXPECT_EQ(dialog.MacroList().currentRow(), 2);
    // The merged Other replaced the existing Other in place instead of being added twice, the new
    // macros went to the end with the last one selected, and the result was saved to other.mac.
    EXPECT_EQ(names(fileMacros(other)), all);
    EXPECT_EQ(theMacros[0].events, typing(QStringLiteral("Other"), 3).events);
    EXPECT_TRUE(m_prompts->scriptDone());
}

// A text export larger than any, or something that is no regular file, is refused at once
// with a message naming it; the list and the file in use stay as they were.
TEST_F(ManagerTest, AnOversizedOrOddTextExportIsRefusedWithAMessage) {
    plug();
    CMacroDlg& dialog = open();
    const QStringList before = rowTexts(dialog.MacroList());
    const QByteArray fileBefore = testsupport::fileBytes(m_macroFile);
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
        const char* said;
    };
    // One byte over MCR_FILE_SIZE_MAX is the smallest size the import refuses as too large.
    std::vector<Case> cases = {{"too large",
                                [](const QString& path) {
                                    QFile file(path);
                                    return file.open(QIODevice::WriteOnly) &&
                                           file.resize(MCR_FILE_SIZE_MAX + 1);
                                },
                                "too large"}};
    for (const testsupport::OddFile& odd : testsupport::oddFiles())
        cases.push_back({odd.name, odd.make, "could not be read"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            m_folder.filePath(QStringLiteral("%1.mcr").arg(QString::fromLatin1(c.name).replace('/', '_')));
        ASSERT_TRUE(c.make(path));
        m_prompts->expectFileDialog(path);
        // The scripted message must contain the file's name, and the last prompt text must also
        // say why it was refused.
        m_prompts->expectMessage(QFileInfo(path).fileName());
        {
            const testsupport::Bounds bounds(
                QStringLiteral("importing a %1 text export").arg(QLatin1String(c.name)));
            click(dialog, CMacroDlg::IDC_MACRO_ADD_FILE);
        }
        EXPECT_TRUE(m_prompts->texts().last().contains(QLatin1String(c.said)))
            << m_prompts->texts().last().toStdString();
        EXPECT_EQ(rowTexts(dialog.MacroList()), before);
    }
    // No refused import wrote to the macro file.
    EXPECT_EQ(testsupport::fileBytes(m_macroFile), fileBefore);
    EXPECT_TRUE(m_prompts->scriptDone());
}

// A macro file, which may come near the size cap, is read on a worker: while it is read the dialog takes no
// command and the program's windows go on handling their events.
TEST_F(ManagerTest, AMacroFileIsReadWhileTheWindowsGoOn) {
    plug();
    CMacroDlg& dialog = open();
    CMacro big = typing(QStringLiteral("Big"), 1);
    // Enough events that the read is still running when the zero-delay timer fires.
    big.events.resize(200000, MacroEvent::delay(1)); // some 3 MB
    const QString path = m_folder.filePath(QStringLiteral("big.mac"));
    ASSERT_TRUE(SaveMacroFile(path, {big}));
    for (const UINT command : {CMacroDlg::IDC_MACRO_ADD_FILE, CMacroDlg::IDC_MACRO_OPEN}) {
        SCOPED_TRACE(command);
        bool handled = false;
        bool dialogOff = false;
        // This timer can only fire while the loop runs during the read; it records that this
        // happened and that the dialog was disabled then.
        QTimer::singleShot(0, &dialog, [&] {
            handled = true;
            dialogOff = !dialog.isEnabled();
        });
        m_prompts->expectFileDialog(path);
        click(dialog, command);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(dialogOff);
        // Once the read ends the dialog is enabled again and Big is in the list, added by ADD FILE
        // and then the only row after OPEN.
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_TRUE(rowTexts(dialog.MacroList()).contains(QStringLiteral("Big")));
    }
    // The last macro keeps all 200000 events, so nothing was cut off on the way through the
    // worker.
    EXPECT_EQ(theMacros.back().events.size(), big.events.size());
    EXPECT_TRUE(m_prompts->scriptDone());
}

// Lines of a kind the import reads that it could not read are counted and the first is shown;
// lines it passes over (a recorder's pointer moves, other kinds) are no fault.
TEST_F(ManagerTest, ATextExportWithUnreadableLinesSaysHowManyAndTheFirst) {
    plug();
    CMacroDlg& dialog = open();
    const auto write = [this](const char* name, const QByteArray& text) {
        const QString path = m_folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    };
    const QString damaged = write("damaged.mcr", "Keyboard : A : KeyDown\r\n"
                                                 "DELAY : soon\r\n"
                                                 "Mouse : 1 : 2 : Move\r\n"
                                                 "DELAY:250\r\n"
                                                 "Keyboard : A : KeyUp\r\n");
    m_prompts->expectFileDialog(damaged);
    m_prompts->expectMessage(QStringLiteral("2 lines"));
    click(dialog, CMacroDlg::IDC_MACRO_ADD_FILE);
    ASSERT_FALSE(m_prompts->texts().isEmpty());
    const QString told = m_prompts->texts().last();
    EXPECT_TRUE(told.contains(QLatin1String("damaged.mcr"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QLatin1String("line 2:\nDELAY : soon"))) << told.toStdString();
    // Despite the message, the readable lines are still added as a macro named "damaged".
    EXPECT_TRUE(rowTexts(dialog.MacroList()).contains(QStringLiteral("damaged")));

    // Nothing to tell: only lines that are passed over on purpose.
    const QString moves =
        write("moves.mcr", "Mouse : 1 : 2 : Move\nMouse : 3 : 4 : Move\nText : hello\nDelay : 10\n");
    m_prompts->expectFileDialog(moves);
    // No message is scripted for this import, so any message would break the script.
    click(dialog, CMacroDlg::IDC_MACRO_ADD_FILE);
    EXPECT_TRUE(rowTexts(dialog.MacroList()).contains(QStringLiteral("moves")));
    EXPECT_TRUE(m_prompts->scriptDone());
}

TEST_F(ManagerTest, ConvertsByButtonAndByDrop) {
    plug();
    CMacroDlg& dialog = open();
    // The device store is empty here, so the gauge starts at 0.
    EXPECT_EQ(dialog.Gauge().GetPos(), 0);
    dialog.MacroList().setCurrentRow(1);
    click(dialog, CMacroDlg::IDC_MACRO_TO_DEVICE);
    EXPECT_EQ(rowTexts(dialog.DeviceMacroList()), QStringList{"Beta"});
    EXPECT_EQ(dialog.DeviceMacroList().currentRow(), 0);
    // Converting keeps the source row in m_nDragIndex, here 1, and selects the new device row.
    EXPECT_EQ(dialog.m_nDragIndex, 1);
    const int gauge = dialog.Gauge().GetPos();
    EXPECT_EQ(gauge, static_cast<int>(DeviceMacroStoreUse(theDeviceMacros, MACRO_DEVICE_KEYBOARD)));

    QWidget* viewport = dialog.MacroList().viewport();
    const auto send = [viewport](QEvent::Type type, QPoint screen, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, viewport->mapFromGlobal(screen), screen, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // A press, a 20-pixel move that starts the drag, a move to the target and a release; after the
    // release the drag has ended and m_nDragIndex is -1.
    const auto drag = [&](int row, QPoint to) {
        const QPoint from =
            viewport->mapToGlobal(dialog.MacroList().visualItemRect(dialog.MacroList().item(row)).center());
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from + QPoint(20, 0), Qt::LeftButton);
        EXPECT_TRUE(dialog.Dragging());
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        EXPECT_FALSE(dialog.Dragging());
        EXPECT_EQ(dialog.m_nDragIndex, -1);
    };

    // Dropped beside the device list: nothing.
    drag(0, dialog.mapToGlobal(QPoint(220, 400)));
    EXPECT_EQ(deviceNames(), QStringList{"Beta"});
    // On it: added, the gauge waits for the next "=>".
    drag(0, dialog.DeviceMacroList().mapToGlobal(dialog.DeviceMacroList().rect().center()));
    EXPECT_EQ(rowTexts(dialog.DeviceMacroList()), (QStringList{"Beta", "Alpha"}));
    // A drop adds the macro but leaves the gauge where it was; pressing "=>" with no PC row
    // selected then updates it.
    EXPECT_EQ(dialog.Gauge().GetPos(), gauge);
    dialog.MacroList().clearSelection();
    click(dialog, CMacroDlg::IDC_MACRO_TO_DEVICE);
    EXPECT_GT(dialog.Gauge().GetPos(), gauge);
}

TEST_F(ManagerTest, AFullDeviceListRefusesWithTheMessage) {
    plug();
    CMacroDlg& dialog = open();
    // Fills the device list up to DEVICE_MACROS_MAX with macros M0, M1 and so on.
    for (std::size_t i = 0; i < DEVICE_MACROS_MAX; ++i)
        ASSERT_TRUE(::AddDeviceMacro(typing(QStringLiteral("M%1").arg(i), 1), MACRO_DEVICE_KEYBOARD));
    theMacros.push_back(typing(QStringLiteral("M0"), 4));
    dialog.MacroList().addItem(QStringLiteral("M0"));
    // Row 2 is the added PC M0, after Alpha and Beta; its name is the same as the first device
    // macro's.
    dialog.MacroList().setCurrentRow(2);
    m_prompts->expectMessage(kDeviceFull);
    click(dialog, CMacroDlg::IDC_MACRO_TO_DEVICE);
    EXPECT_EQ(dialog.DeviceMacroList().count(), static_cast<int>(DEVICE_MACROS_MAX));
    EXPECT_EQ(theDeviceMacros[0].items.size(), 2u); // its old form stays
    EXPECT_TRUE(m_prompts->scriptDone());
}

// Runs the apply test once for each device kind, with each kind's product and erase block.
class ApplyToEachKind : public ManagerTest, public testing::WithParamInterface<Device> {};

TEST_P(ApplyToEachKind, WritesTheStoreByteForByteAndCloses) {
    devsim::Device& device = plug(GetParam());
    seedStore({typing(QStringLiteral("Old"), 1)}, GetParam());
    CMacroDlg& dialog = open(GetParam());
    ASSERT_EQ(deviceNames(), QStringList{"Old"});
    // The gauge range is the store limit of the kind under test.
    EXPECT_EQ(dialog.Gauge().GetRange(false), static_cast<int>(MacroStoreLimit(GetParam().deviceKind)));
    for (int row : {0, 1}) {
        dialog.MacroList().setCurrentRow(row);
        click(dialog, CMacroDlg::IDC_MACRO_TO_DEVICE);
    }
    const std::vector<DeviceMacro> written = theDeviceMacros;
    // Old plus Alpha and Beta make three device macros.
    ASSERT_EQ(written.size(), 3u);

    click(dialog, IDOK);
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.Result(), static_cast<int>(IDOK));
    const std::vector<BYTE> expected = storeImage(written);
    // The flash from KRAM_TABLE_ADDR holds the "KRAM" header and then the image built from the
    // macros written.
    EXPECT_EQ(
        device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, static_cast<std::uint32_t>(expected.size())),
        expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ApplyToEachKind,
    testing::Values(kZephyk, Device{devsim::Product::NumPad, MACRO_DEVICE_KEYPAD, MACRO_ERASE_BLOCK_KEYPAD},
                    Device{devsim::Product::Jostrel, MACRO_DEVICE_MOUSE, MACRO_ERASE_BLOCK_MOUSE}));

TEST_F(ManagerTest, DeletingADeviceMacroAsksAndWritesTheStoreAtOnce) {
    devsim::Device& device = plug();
    seedStore({typing(QStringLiteral("One"), 1), typing(QStringLiteral("Two"), 1)});
    CMacroDlg& dialog = open();
    dialog.DeviceMacroList().setCurrentRow(0);
    m_prompts->expectMessage(QStringLiteral("One DELETE"), PromptAnswer::No);
    click(dialog, CMacroDlg::IDC_DEVICE_MACRO_DELETE);
    EXPECT_EQ(deviceNames(), (QStringList{"One", "Two"}));

    m_prompts->expectMessage(QStringLiteral("One DELETE"), PromptAnswer::Yes);
    click(dialog, CMacroDlg::IDC_DEVICE_MACRO_DELETE);
    // After the Yes the store is written at once and the dialog stays open, without waiting for
    // APPLY.
    EXPECT_EQ(rowTexts(dialog.DeviceMacroList()), QStringList{"Two"});
    const std::vector<BYTE> expected = storeImage(theDeviceMacros);
    EXPECT_EQ(
        device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, static_cast<std::uint32_t>(expected.size())),
        expected);
    EXPECT_EQ(dialog.Gauge().GetPos(),
              static_cast<int>(DeviceMacroStoreUse(theDeviceMacros, MACRO_DEVICE_KEYBOARD)));
    EXPECT_FALSE(dialog.IsEnded());
}

TEST_F(ManagerTest, AStoreThatCouldNotBeReadIsNeitherAppliedNorChanged) {
    // No device: the read fails and says so.
    m_prompts->expectMessage(QString());
    CMacroDlg& dialog = open();
    EXPECT_FALSE(dialog.StoreRead());
    EXPECT_TRUE(dialog.DeviceMacroList().count() == 0);

    devsim::Device& device = plug();
    dialog.MacroList().setCurrentRow(0);
    // Converting is still allowed, but it only changes the list in the program.
    click(dialog, CMacroDlg::IDC_MACRO_TO_DEVICE);
    ASSERT_EQ(deviceNames(), QStringList{"Alpha"});

    m_prompts->expectMessage(QStringLiteral("could not be read"));
    click(dialog, IDOK);
    EXPECT_FALSE(dialog.IsEnded());
    dialog.DeviceMacroList().setCurrentRow(0);
    m_prompts->expectMessage(QStringLiteral("could not be read"));
    // APPLY and a device delete are both refused while the store has not been read, and the device
    // list keeps Alpha.
    click(dialog, CMacroDlg::IDC_DEVICE_MACRO_DELETE);
    EXPECT_EQ(deviceNames(), QStringList{"Alpha"});
    EXPECT_EQ(device.finishCount(), 0u);
    // The device saw no finish and the four header bytes still read 0xFF, so nothing was written.
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, 4), std::vector<BYTE>(4, 0xFF));
    EXPECT_TRUE(m_prompts->scriptDone());
}

TEST_F(ManagerTest, AnUnplugDuringApplyIsReportedAndTheWindowStays) {
    devsim::Device& device = plug();
    CMacroDlg& dialog = open();
    // A 40-key Beta makes the store write longer than the three reports the device answers before
    // it drops off.
    theMacros[1] = typing(QStringLiteral("Beta"), 40);
    dialog.MacroList().setCurrentRow(1);
    click(dialog, CMacroDlg::IDC_MACRO_TO_DEVICE);

    devsim::Faults unplug;
    unplug.disconnectAfterReports = 3;
    device.setFaults(unplug);
    m_prompts->expectMessage(QString());
    click(dialog, IDOK);
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_TRUE(m_prompts->scriptDone());
    // The window stays open and the device never got a finish.
    EXPECT_EQ(device.finishCount(), 0u);

    // Back again, APPLY goes through.
    device.setFaults({});
    device.plugIn();
    // With the faults cleared and the device plugged in again, the same APPLY writes and closes
    // with IDOK.
    click(dialog, IDOK);
    EXPECT_EQ(dialog.Result(), static_cast<int>(IDOK));
}

TEST_F(ManagerTest, KeysOfTheWindow) {
    plug();
    CMacroDlg& dialog = open();
    dialog.activateWindow();
    dialog.MacroList().setFocus();
    dialog.MacroList().setCurrentRow(0);

    // Escape does not close the manager.
    QTest::keyClick(&dialog.MacroList(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.IsEnded());

    m_prompts->expectMessage(QStringLiteral("Alpha DELETE"), PromptAnswer::No);
    // Delete asks about the selected macro, Alpha, and No keeps it.
    QTest::keyClick(&dialog.MacroList(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_prompts->scriptDone());

    // Return acts as APPLY and ends the dialog with IDOK.
    QTest::keyClick(&dialog.MacroList(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.Result(), static_cast<int>(IDOK));
}

TEST_F(ManagerTest, ADoubleClickedDeviceMacroIsShownInTheViewer) {
    plug();
    CMacro shifted = CMacro::New(QStringLiteral("Shifted"));
    // Repeat while held, together with the mark bit, shows as repeat mode 2 with WHEN PRESSED
    // checked and a count of 65535.
    shifted.repeat = MACRO_REPEAT_WHILE_HELD | MACRO_REPEAT_MARK;
    shifted.events.push_back(MacroEvent::key(macroKeyCode(0x10, 0x2A), MACRO_KEY_PRESS));
    shifted.events.push_back(MacroEvent::key(macroKeyCode(0x41, 0x1E), MACRO_KEY_PRESS));
    shifted.events.push_back(MacroEvent::delay(200));
    shifted.events.push_back(MacroEvent::key(macroKeyCode(0x41, 0x1E), MACRO_KEY_RELEASE));
    shifted.events.push_back(MacroEvent::key(macroKeyCode(0x10, 0x2A), MACRO_KEY_RELEASE));
    seedStore({shifted});
    CMacroDlg& dialog = open();

    QStringList lines;
    QString status;
    QString name;
    QString count;
    // The viewer runs modally, so its rows and fields are copied here before OK closes it, and
    // they are checked after OnDblClkDeviceList returns.
    whenShown<CMacroViewer>([&](CMacroViewer& viewer) {
        for (int row = 0; row < viewer.ItemList().topLevelItemCount(); ++row)
            lines << viewer.ItemList().topLevelItem(row)->text(0);
        status = viewer.statusText;
        name = viewer.NameEdit().text();
        count = viewer.CountEdit().text();
        EXPECT_EQ(viewer.repeatMode, 2);
        EXPECT_TRUE(viewer.Button(CMacroViewer::IDC_VIEW_WHEN_PRESSED)->Look().checkedLook);
        EXPECT_FALSE(viewer.Button(CMacroViewer::IDC_VIEW_INFINITE)->Look().checkedLook);
        EXPECT_EQ(viewer.size(), QSize(CMacroViewer::kWidth, CMacroViewer::kHeight));
        EXPECT_EQ(viewer.ItemList().geometry(), QRect(158, 130, 427, 556));
        EXPECT_TRUE(saveScreenshot(viewer.grab().toImage(), "macro_viewer"));
        // Escape closes nothing; OK does.
        QTest::keyClick(&viewer.ItemList(), Qt::Key_Escape);
        EXPECT_FALSE(viewer.IsEnded());
        viewer.Button(IDOK)->click();
    });
    dialog.OnDblClkDeviceList(0);
    EXPECT_EQ(name, QStringLiteral("Shifted"));
    EXPECT_EQ(count, QStringLiteral("65535"));
    // Each device step is listed with the pause that follows it; steps stored without a pause show
    // 33 ms, including the last one.
    EXPECT_EQ(lines, (QStringList{"Keyboard Down  LeftShift Down", "    Delay 33 ms ",
                                  "Keyboard Down  A Down", "    Delay 200 ms ", "Keyboard Down  A Up",
                                  "    Delay 33 ms ", "Keyboard Down  LeftShift Up", "    Delay 33 ms "}));
    // Eight rows are the four keys and their four pauses, and 0.299 sec is 33 + 200 + 33 + 33 ms.
    EXPECT_EQ(status, QStringLiteral("8 Items were recorded (0.299 sec)"));
}

} // namespace
