#include "controls/ui/gdip_button.h"
#include "macros/ui/macro_viewer.h"

#include <cstring>

#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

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
    for (UINT radio : {CMacroViewer::IDC_VIEW_INFINITE, CMacroViewer::IDC_VIEW_WHEN_PRESSED,
                       CMacroViewer::IDC_VIEW_LOOP_COUNT})
        EXPECT_EQ(viewer.Button(radio)->Look().checkedLook, radio == GetParam().selected) << radio;
}

INSTANTIATE_TEST_SUITE_P(Codes, ViewerRepeat,
                         testing::Values(RepeatCase{-1, 1, CMacroViewer::IDC_VIEW_INFINITE, "0"},
                                         RepeatCase{-2, 2, CMacroViewer::IDC_VIEW_WHEN_PRESSED, "65535"},
                                         RepeatCase{4, 3, CMacroViewer::IDC_VIEW_LOOP_COUNT, "5"},
                                         RepeatCase{0, 3, CMacroViewer::IDC_VIEW_LOOP_COUNT, "1"}));

TEST(Viewer, AFullNameFieldAndTheStatusLine) {
    DeviceMacro macro;
    std::memcpy(macro.name.data(), "TwentyBytesLongName!", DEVICE_MACRO_NAME_SIZE);
    macro.items = {{0x4001, 33, {}}, {0x4020, 100, {}}, {0x4001, 0, {}}};
    macro.itemCount = 3;
    CMacroViewer viewer;
    viewer.macro = &macro;
    viewer.Create(CMacroViewer::IDD, nullptr);
    EXPECT_EQ(viewer.NameEdit().text(), QStringLiteral("TwentyBytesLongName!"));
    EXPECT_EQ(viewer.ItemList().topLevelItemCount(), 5);
    EXPECT_EQ(viewer.statusText, QStringLiteral("5 Items were recorded (0.133 sec)"));
    EXPECT_EQ(viewer.ItemList().headerItem()->text(0), QStringLiteral("Macro Item"));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Macro View"));
    EXPECT_EQ(viewer.Button(IDOK)->geometry(), QRect(307, 689, 87, 26));
}

} // namespace
