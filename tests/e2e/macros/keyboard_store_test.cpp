// A keyboard page opens the macro manager as the pages do, the user brings macros in from a
// text export and a macro file, sends them to the keyboard and applies; the simulated
// keyboard then holds them, and the next opening lists them from the keyboard.

#include "macro_page.h"
#include "macros/ui/macro_viewer.h"

#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace macrotest;

// The page is a member so it persists across both manager openings in the test.
class KeyboardMacroStore : public ManagerTest {
protected:
    MacroPage page;
};

TEST_F(KeyboardMacroStore, MacrosAppliedFromTheManagerAreHeldByTheKeyboard) {
    devsim::Device& keyboard = plug();
    page.Create(0, nullptr);

    // A text export in the form the manager imports: a device, a key and an action on each line,
    // plus a DELAY line.
    const QString mcr = m_folder.filePath(QStringLiteral("Paste.mcr"));
    QFile text(mcr);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Keyboard : LeftControl : KeyDown\nKeyboard : V : KeyPress\nDELAY : 120\nKeyboard : "
               "LeftControl : KeyUp\n");
    text.close();

    std::vector<DeviceMacro> applied;
    const int result = page.RunMacroManager(kZephyk, [&](CMacroDlg& manager) {
        EXPECT_EQ(rowTexts(manager.MacroList()), (QStringList{"Alpha", "Beta"}));
        EXPECT_EQ(manager.DeviceMacroList().count(), 0);

        // The scripted prompt answers the file dialog with the export's path.
        m_prompts->expectFileDialog(mcr);
        manager.Button(CMacroDlg::IDC_MACRO_ADD_FILE)->click();
        // The import is named after its file without the extension, so Paste.mcr lists as Paste.
        ASSERT_EQ(rowTexts(manager.MacroList()), (QStringList{"Alpha", "Beta", "Paste"}));

        // "=>" for the selected import, a drop for Alpha.
        manager.Button(CMacroDlg::IDC_MACRO_TO_DEVICE)->click();
        QWidget* viewport = manager.MacroList().viewport();
        const QPoint from =
            viewport->mapToGlobal(manager.MacroList().visualItemRect(manager.MacroList().item(0)).center());
        const QPoint to = manager.DeviceMacroList().mapToGlobal(manager.DeviceMacroList().rect().center());
        // Press, a 30-pixel move to start the drag, a move onto the device list, then the release;
        // all are sent to the source viewport.
        for (auto [type, at, buttons] : {std::tuple{QEvent::MouseButtonPress, from, Qt::LeftButton},
                                         std::tuple{QEvent::MouseMove, from + QPoint(30, 0), Qt::LeftButton},
                                         std::tuple{QEvent::MouseMove, to, Qt::LeftButton},
                                         std::tuple{QEvent::MouseButtonRelease, to, Qt::NoButton}}) {
            // Positions are local to the viewport with the global point alongside; the changed
            // button is LeftButton for press and release and none for a move, while buttons is
            // what is held.
            QMouseEvent event(type, viewport->mapFromGlobal(at), at,
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
        EXPECT_EQ(rowTexts(manager.DeviceMacroList()), (QStringList{"Paste", "Alpha"}));

        // The viewer shows the imported steps.
        QStringList lines;
        whenShown<CMacroViewer>([&lines](CMacroViewer& viewer) {
            for (int row = 0; row < viewer.ItemList().topLevelItemCount(); ++row)
                lines << viewer.ItemList().topLevelItem(row)->text(0);
            viewer.Button(IDOK)->click();
        });
        // Double-clicking device row 0 opens the viewer on Paste; the handler above collects its
        // lines and closes it.
        manager.OnDblClkDeviceList(0);
        EXPECT_EQ(lines.first(), QStringLiteral("Keyboard Down  LeftControl Down"));
        // The V line must appear somewhere among the steps, so only containment is checked, and
        // the lines are printed if it fails.
        EXPECT_TRUE(lines.contains(QStringLiteral("Keyboard Down  V Down"))) << lines.join('|').toStdString();

        applied = theDeviceMacros;
        EXPECT_TRUE(saveScreenshot(manager.grab().toImage(), "macro_manager_applied"));
        manager.Button(IDOK)->click();
    });
    ASSERT_EQ(result, static_cast<int>(IDOK));
    // The manager lived on RunMacroManager's stack, so the global pointer must be cleared once it
    // returns.
    EXPECT_EQ(g_pMacroDlg, nullptr);
    EXPECT_TRUE(m_prompts->scriptDone());

    ASSERT_EQ(applied.size(), 2u);
    const std::vector<BYTE> expected = storeImage(applied);
    EXPECT_EQ(
        keyboard.readFlash(REGION_DATAFLASH, KRAM_TABLE_ADDR, static_cast<std::uint32_t>(expected.size())),
        expected);
    // One finish shows that the APPLY wrote exactly once.
    EXPECT_EQ(keyboard.finishCount(), 1u);
    // The import was also saved into the macro file.
    EXPECT_EQ(names(fileMacros(m_macroFile)), (QStringList{"Alpha", "Beta", "Paste"}));

    // The next opening reads both lists again.
    const int closed = page.RunMacroManager(kZephyk, [&](CMacroDlg& manager) {
        EXPECT_EQ(rowTexts(manager.MacroList()), (QStringList{"Alpha", "Beta", "Paste"}));
        EXPECT_EQ(rowTexts(manager.DeviceMacroList()), (QStringList{"Paste", "Alpha"}));
        // The second opening reads the keyboard's store back into the same list that was applied.
        EXPECT_EQ(theDeviceMacros, applied);
        manager.Button(IDCANCEL)->click();
    });
    EXPECT_EQ(closed, static_cast<int>(IDCANCEL));
    // Cancel writes nothing, so the finish count stays at 1.
    EXPECT_EQ(keyboard.finishCount(), 1u);
}

} // namespace
