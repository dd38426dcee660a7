#include "macros/ui/macro_routing.h"

#include <vector>

#include <QRect>
#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t VK_A = 0x41;

struct KeyItem : MacroKeyItemInput {
    KeyItem() { g_pMacroKeyItemInput = this; }
    ~KeyItem() override { g_pMacroKeyItemInput = nullptr; }
    void OnRawKeyboard(const RAWKEYBOARD& record) override { keys.push_back(record.VKey); }
    std::vector<int> keys;
};

struct MouseItem : MacroMouseItemInput {
    MouseItem() { g_pMacroMouseItemInput = this; }
    ~MouseItem() override { g_pMacroMouseItemInput = nullptr; }
    void ShowPointerPosition(std::int32_t x, std::int32_t y) override { positions.emplace_back(x, y); }
    std::vector<QPoint> positions;
};

struct Editor : MacroEditInput {
    Editor() { g_pMacroEditInput = this; }
    ~Editor() override { g_pMacroEditInput = nullptr; }
    void OnRawKey(BYTE code, bool down) override { codes.push_back({code, down}); }
    std::vector<MacroRawButton> codes;
};

struct Recorder : MacroRecorderInput {
    Recorder() { g_pMacroRecorderInput = this; }
    ~Recorder() override { g_pMacroRecorderInput = nullptr; }
    MacroRecInput& RecInput() override { return input; }
    bool IsRecording() const override { return recording; }
    bool IsStartStopButtonAt(QPoint screen) const override { return startStop.contains(screen); }
    void PostRecCommand(UINT id, const MacroRecInput& values) override { posted.push_back({id, values}); }

    MacroRecInput input;
    bool recording = false;
    QRect startStop{500, 500, 10, 10};
    std::vector<std::pair<UINT, MacroRecInput>> posted;
};

struct Status : MacroRecStatusInput {
    Status() { g_pMacroRecStatusInput = this; }
    ~Status() override { g_pMacroRecStatusInput = nullptr; }
    bool IsStopButtonAt(QPoint screen) const override { return stop.contains(screen); }
    QRect stop{600, 600, 10, 10};
};

RAWKEYBOARD key(std::uint16_t vk, std::uint32_t message, std::uint16_t make = 0x1E) {
    RAWKEYBOARD record;
    record.VKey = vk;
    record.Message = message;
    record.MakeCode = make;
    return record;
}

RAWMOUSE mouse(std::uint16_t flags, std::uint16_t data = 0, std::int32_t dx = 0, std::int32_t dy = 0) {
    RAWMOUSE record;
    record.usButtonFlags = flags;
    record.usButtonData = data;
    record.lLastX = dx;
    record.lLastY = dy;
    return record;
}

class MacroRouting : public testing::Test {
protected:
    MacroRouting() {
        SetMacroPointer({[this] { return pointer; }, [this] { return virtualLeft; }});
    }
    ~MacroRouting() override { SetMacroPointer({}); }

    QPoint pointer{100, -20};
    int virtualLeft = -1280;
};

struct ButtonCase {
    std::uint16_t flags;
    std::uint16_t data;
    MacroRawButton expected;
};

class ButtonCodes : public testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonCodes, FirstBitDecides) {
    EXPECT_EQ(MacroRawButtonOf(GetParam().flags, GetParam().data), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, ButtonCodes,
    testing::Values(ButtonCase{RI_MOUSE_LEFT_BUTTON_DOWN, 0, {1, true}},
                    ButtonCase{RI_MOUSE_LEFT_BUTTON_UP | RI_MOUSE_RIGHT_BUTTON_DOWN, 0, {1, false}},
                    ButtonCase{RI_MOUSE_RIGHT_BUTTON_UP, 0, {2, false}},
                    ButtonCase{RI_MOUSE_MIDDLE_BUTTON_DOWN, 0, {4, true}},
                    ButtonCase{RI_MOUSE_BUTTON_4_UP, 0, {5, false}},
                    ButtonCase{RI_MOUSE_BUTTON_5_DOWN, 0, {6, true}},
                    ButtonCase{RI_MOUSE_WHEEL, 120, {0x0A, true}},
                    ButtonCase{RI_MOUSE_WHEEL, static_cast<std::uint16_t>(-120), {0x0B, true}},
                    ButtonCase{RI_MOUSE_WHEEL, 0, {0x0B, true}}, ButtonCase{0, 0, {0, false}}));

TEST_F(MacroRouting, EachRecordReachesTheFirstOpenDialogOnly) {
    Recorder recorder;
    Editor editor;
    {
        KeyItem keyItem;
        RouteMacroRawKeyboard(key(VK_A, WM_KEYDOWN));
        RouteMacroRawMouse(mouse(RI_MOUSE_LEFT_BUTTON_DOWN));
        EXPECT_EQ(keyItem.keys, std::vector<int>{VK_A});
        // Mouse records skip the key dialog.
        EXPECT_EQ(editor.codes, (std::vector<MacroRawButton>{{1, true}}));
    }
    {
        MouseItem mouseItem;
        RouteMacroRawMouse(mouse(0, 0, 3, 4));
        EXPECT_EQ(mouseItem.positions, (std::vector<QPoint>{{100 + 1280, -20}}));
        RouteMacroRawKeyboard(key(VK_A, WM_SYSKEYUP));
        EXPECT_EQ(editor.codes.back(), (MacroRawButton{VK_A, false}));
    }
    EXPECT_EQ(editor.codes.size(), 2u);
    RouteMacroRawMouse(mouse(0, 0, 3, 4)); // movement: code 0, up
    EXPECT_EQ(editor.codes.back(), (MacroRawButton{0, false}));
    EXPECT_TRUE(recorder.posted.empty());
}

TEST_F(MacroRouting, TheRecorderGetsEveryKeyButMouseRecordsOnlyWhileRecording) {
    Recorder recorder;
    RouteMacroRawKeyboard(key(VK_A, WM_KEYDOWN, 0x1E));
    RouteMacroRawMouse(mouse(RI_MOUSE_RIGHT_BUTTON_DOWN, 0, 2, 0));
    ASSERT_EQ(recorder.posted.size(), 1u);
    EXPECT_EQ(recorder.posted[0].first, IDC_REC_KEY);
    EXPECT_EQ(recorder.posted[0].second.inputCode, VK_A);
    EXPECT_EQ(recorder.posted[0].second.inputScan, 0x1E);
    EXPECT_EQ(recorder.posted[0].second.inputDown, 1);
    // Not recording: the fields follow the mouse all the same.
    EXPECT_EQ(recorder.input.inputCode, 2);
    EXPECT_EQ(recorder.input.inputMoved, 1);
    EXPECT_EQ(recorder.input.inputX, 1380);

    recorder.recording = true;
    RouteMacroRawMouse(mouse(RI_MOUSE_WHEEL, 0xFF88));
    ASSERT_EQ(recorder.posted.size(), 2u);
    const MacroRecInput wheel = recorder.posted[1].second;
    EXPECT_EQ(wheel.inputCode, MACRO_BUTTON_WHEEL_BACK);
    EXPECT_EQ(wheel.inputWheel, 0xFF88);
    EXPECT_EQ(wheel.inputMoved, 0);
    // A later record does not change what the earlier command carries.
    RouteMacroRawMouse(mouse(RI_MOUSE_LEFT_BUTTON_DOWN));
    EXPECT_EQ(recorder.posted[1].second, wheel);

    // Records of the program's own input are dropped.
    RAWMOUSE injected = mouse(RI_MOUSE_LEFT_BUTTON_UP);
    injected.ulExtraInformation = kInjectedInputMark;
    RouteMacroRawMouse(injected);
    EXPECT_EQ(recorder.posted.size(), 3u);
}

TEST_F(MacroRouting, ClicksOnTheStopButtonsAreNotRecorded) {
    Recorder recorder;
    recorder.recording = true;
    pointer = {505, 505};
    RouteMacroRawMouse(mouse(RI_MOUSE_LEFT_BUTTON_DOWN));
    EXPECT_TRUE(recorder.posted.empty());
    {
        Status status;
        pointer = {605, 605};
        RouteMacroRawMouse(mouse(RI_MOUSE_LEFT_BUTTON_DOWN));
        EXPECT_TRUE(recorder.posted.empty());
    }
    RouteMacroRawMouse(mouse(RI_MOUSE_LEFT_BUTTON_DOWN));
    EXPECT_EQ(recorder.posted.size(), 1u);
}

} // namespace
