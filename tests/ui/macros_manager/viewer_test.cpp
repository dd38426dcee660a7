/*
 * Builds a CMacroViewer over a DeviceMacro filled in by hand and checks what it shows: the repeat
 * code as one checked radio look and a disabled count edit, the name, the item list with one
 * picture per line, and the status line. Each test points the viewer at the macro before Create
 * and reads the controls right after Create, so the viewer fills them while it is created. The
 * last test also saves a screenshot of the shown dialog.
 */
#include "controls/ui/gdip_button.h"
#include "macro_test_support.h"
#include "macros/ui/macro_edit_look.h"
#include "macros/ui/macro_viewer.h"

#include <cstring>

#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// One parameter row: the stored repeat code, the repeatMode it must give, the radio whose look
// must be checked, and the text the count edit must show.
struct RepeatCase {
    std::int16_t repeat;
    int mode;
    UINT selected;
    const char* count;
};

class ViewerRepeat : public testing::TestWithParam<RepeatCase> {};

TEST_P(ViewerRepeat, ShowsTheModeAndTheCount) {
    DeviceMacro macro;
    macro.repeat = GetParam().repeat;
    CMacroViewer viewer;
    viewer.macro = &macro;
    viewer.Create(CMacroViewer::IDD, nullptr);
    EXPECT_EQ(viewer.repeatMode, GetParam().mode);
    EXPECT_EQ(viewer.CountEdit().text(), QLatin1String(GetParam().count));
    EXPECT_FALSE(viewer.CountEdit().isEnabled());
    // Only the radio named by the case may look checked; the other two must look unchecked, and
    // the radio id is streamed so a failure says which one.
    for (UINT radio : {CMacroViewer::IDC_VIEW_INFINITE, CMacroViewer::IDC_VIEW_WHEN_PRESSED,
                       CMacroViewer::IDC_VIEW_LOOP_COUNT})
        EXPECT_EQ(viewer.Button(radio)->Look().checkedLook, radio == GetParam().selected) << radio;
}

// The expected counts are repeat + 1 read as an unsigned 16-bit number: -1 gives 0, -2 gives -1,
// which reads as 65535, and 4 gives 5. The codes -1 and -2 choose modes 1 and 2, while both 0 and
// 4 choose loop count, mode 3.
INSTANTIATE_TEST_SUITE_P(Codes, ViewerRepeat,
                         testing::Values(RepeatCase{-1, 1, CMacroViewer::IDC_VIEW_INFINITE, "0"},
                                         RepeatCase{-2, 2, CMacroViewer::IDC_VIEW_WHEN_PRESSED, "65535"},
                                         RepeatCase{4, 3, CMacroViewer::IDC_VIEW_LOOP_COUNT, "5"},
                                         RepeatCase{0, 3, CMacroViewer::IDC_VIEW_LOOP_COUNT, "1"}));

TEST(Viewer, AFullNameFieldAndTheStatusLine) {
    DeviceMacro macro;
    // The copy spans the full DEVICE_MACRO_NAME_SIZE bytes, so the expected text is the name
    // exactly as it fills the field.
    std::memcpy(macro.name.data(), "TwentyBytesLongName!", DEVICE_MACRO_NAME_SIZE);
    macro.items = {{0x4001, 33, {}}, {0x4020, 100, {}}, {0x4001, 0, {}}};
    macro.itemCount = 3;
    CMacroViewer viewer;
    viewer.macro = &macro;
    viewer.Create(CMacroViewer::IDD, nullptr);
    EXPECT_EQ(viewer.NameEdit().text(), QStringLiteral("TwentyBytesLongName!"));
    // Three items give five lines because each of the two with a nonzero delay (33 and 100 ms) is
    // followed by a pause line. The status time is the delay sum, 33 + 100 + 0 = 133 ms, shown as
    // 0.133 sec.
    EXPECT_EQ(viewer.ItemList().topLevelItemCount(), 5);
    EXPECT_EQ(viewer.statusText, QStringLiteral("5 Items were recorded (0.133 sec)"));
    EXPECT_EQ(viewer.ItemList().headerItem()->text(0), QStringLiteral("Macro Item"));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Macro View"));
    EXPECT_EQ(viewer.Button(IDOK)->geometry(), QRect(307, 689, 87, 26));
}

TEST(Viewer, EveryLineShowsThePictureOfItsKind) {
    // Resets the shared macro settings first, so earlier tests leave nothing behind for this one.
    macrotest::resetMacroSettings();
    DeviceMacro macro;
    std::memcpy(macro.name.data(), "Reload", 6);
    macro.repeat = 2;
    // A key report (A down), its release, an absolute left press, a relative move, a right
    // release: keyboard, mouse and pause lines.
    macro.items = {{0x8001, 33, {0, 0x04, 0, 0, 0, 0}},
                   {0x8000, 120, {}},
                   {0x6001, 20, {0x88, 0x13, 0x88, 0x13, 0, 0}},
                   {0x5000, 0, {0xFB, 0xFF, 0x07, 0x00, 0, 0}},
                   {0x4040, 250, {}}};
    macro.itemCount = static_cast<WORD>(macro.items.size());
    CMacroViewer viewer;
    viewer.macro = &macro;
    viewer.Create(CMacroViewer::IDD, nullptr);
    QTreeWidget& list = viewer.ItemList();
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Macro Item"));
    EXPECT_EQ(list.columnWidth(0), 400);
    ASSERT_EQ(list.topLevelItemCount(), 9);
    const std::vector<QIcon> pictures = MacroRowImages();
    // Each item is followed by a pause line (kind 3) unless its delay is 0. The move, item four,
    // has delay 0, so five items give nine lines. Kind 1 marks the two key items and kind 2 the
    // three mouse items, and each kind is also the index into MacroRowImages.
    const int kinds[] = {1, 3, 1, 3, 2, 3, 2, 2, 3};
    for (int line = 0; line < list.topLevelItemCount(); ++line) {
        const int kind = kinds[line];
        EXPECT_EQ(list.topLevelItem(line)->data(0, Qt::UserRole).toInt(), kind) << line;
        const QIcon icon = list.topLevelItem(line)->icon(0);
        ASSERT_FALSE(icon.isNull()) << line;
        // Both icons are rendered at the list's icon size and compared as images, which checks the
        // picture itself rather than the icon object.
        EXPECT_EQ(icon.pixmap(list.iconSize()).toImage(),
                  pictures[static_cast<std::size_t>(kind)].pixmap(list.iconSize()).toImage())
            << line;
    }
    // Shows the viewer and lets pending events run, so the grab holds the painted dialog.
    viewer.show();
    QApplication::processEvents();
    EXPECT_TRUE(macrotest::saveScreenshot(viewer.grab().toImage(), "macro_viewer"));
}

} // namespace
