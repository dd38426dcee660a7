/*
 * Tests the macro recorder dialog and its recording status strip against a clock the test moves by
 * hand. The fixture installs a time source that returns m_now, and each keyAt or buttonAt call
 * sets that time, posts one input record and runs the event loop, so the record is handled before
 * the next step. Expectations compare the macro's events after its leading start event with key,
 * mouse and delay events built by the support helpers. Other tests call the OK handler, the option
 * buttons, the event limit and the status strip directly, and two of them save screenshots.
 */
#include "controls/ui/gdip_button.h"
#include "macro_test_support.h"
#include "macros/ui/macro_rec.h"
#include "macros/ui/rec_status.h"
#include "support/scripted_prompts.h"

#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace macrotest;

namespace {

constexpr BYTE kVkA = 0x41;
constexpr BYTE kScanA = 0x1E;
constexpr BYTE kVkB = 0x42;
constexpr BYTE kScanB = 0x30;
// 122 is the record hot key that resetMacroSettings stores in KeyMacroRecord, so pressing it
// starts or stops a recording and is never itself recorded.
constexpr BYTE kVkF11 = 122;
// A recorded key code holds the scan code in its high byte and the virtual key in its low byte:
// kScanA 0x1E and kVkA 0x41 give 0x1E41, and kScanB 0x30 with kVkB 0x42 give 0x3042.
constexpr int kKeyA = 0x1E41;
constexpr int kKeyB = 0x3042;

// The recorder on a fresh macro, with a clock the test moves by hand.
class MacroRecTest : public ::testing::Test {
protected:
    // The settings are reset and the recorder is pointed at m_macro before any test calls Create,
    // so the dialog always opens on this fixture's macro.
    void SetUp() override {
        resetMacroSettings();
        CMacroRec::SetTimeSource([this] { return m_now; });
        m_recorder.macro = &m_macro;
    }
    // Hands back an empty function so the following tests no longer read this fixture's m_now.
    void TearDown() override { CMacroRec::SetTimeSource({}); }

    // The options are written and exchanged before Create, because the dialog reads them from the
    // settings as it opens.
    void open(std::int32_t options) {
        g_AppIni.RecOptions = options;
        g_AppIni.Exchange(true);
        ASSERT_TRUE(m_recorder.Create(CMacroRec::IDD, nullptr));
    }
    // The time is set before the post so the record is stamped with it, and processEvents lets the
    // posted record be handled before the helper returns.
    void keyAt(DWORD time, BYTE vk, BYTE scan, bool down) {
        m_now = time;
        m_recorder.PostRecKey(RecInput{vk, scan, static_cast<BYTE>(down ? 1 : 0), 0, 0, 0, 0});
        QApplication::processEvents();
    }
    // The button code goes in the first field, the wheel word in the fifth and the screen position
    // in the last two.
    void buttonAt(DWORD time, BYTE code, bool down, int x, int y, WORD wheel = 0) {
        m_now = time;
        m_recorder.PostRecMouse(RecInput{code, 0, static_cast<BYTE>(down ? 1 : 0), 0, wheel, x, y});
        QApplication::processEvents();
    }
    // Skips events[0], the start event that every opened macro begins with, so the macro must hold
    // at least one event.
    std::vector<MacroEvent> recorded() const {
        return std::vector<MacroEvent>(m_macro.events.begin() + 1, m_macro.events.end());
    }

    // m_recorder is declared after m_macro and is therefore destroyed first, while the macro it
    // points at still exists.
    testsupport::ScopedScriptedPrompts m_prompts;
    DWORD m_now = 1000;
    CMacro m_macro;
    CMacroRec m_recorder;
};

TEST_F(MacroRecTest, OpensOnANewNamedMacro) {
    theMacros = {CMacro::New(QStringLiteral("Macro Rec. 1")), CMacro::New(QStringLiteral("Macro Rec. 2"))};
    open(0xB7);
    EXPECT_EQ(g_pMacroRec, &m_recorder);
    // Two existing names ending in 1 and 2 lead the new macro to take 3.
    EXPECT_EQ(m_macro.name, QStringLiteral("Macro Rec. 3"));
    EXPECT_EQ(m_macro.events, std::vector<MacroEvent>{MacroEvent::start()});
    EXPECT_EQ(m_recorder.StatusText(), QStringLiteral("0 Items were recorded (0 sec)"));
    // After open the movement bit reads clear in the settings, whichever options were passed in.
    EXPECT_EQ(g_AppIni.RecOptions & RECOPT_MOVEMENT, 0);
    EXPECT_FALSE(m_recorder.IsRecording());
    EXPECT_EQ(g_pRecStatus, nullptr);
}

TEST_F(MacroRecTest, RecordsKeysWithTheirPauses) {
    open(RECOPT_KEYS | RECOPT_DELAYS);
    keyAt(1000, kVkF11, 0x57, true); // the hot key starts, and is not recorded
    ASSERT_TRUE(m_recorder.IsRecording());
    ASSERT_NE(g_pRecStatus, nullptr);
    EXPECT_TRUE(m_recorder.isHidden());
    keyAt(1005, kVkF11, 0x57, false);
    keyAt(1500, kVkA, kScanA, true);
    keyAt(1530, kVkA, kScanA, true); // auto-repeat of the held key
    keyAt(1620, kVkA, kScanA, false);
    keyAt(1635, kVkB, kScanB, true); // 15 ms: below the interval
    keyAt(1700, kVkB, kScanB, false);
    keyAt(2000, kVkF11, 0x57, true); // stops
    EXPECT_FALSE(m_recorder.IsRecording());
    EXPECT_EQ(g_pRecStatus, nullptr);
    EXPECT_FALSE(m_recorder.isHidden());
    keyAt(2100, kVkA, kScanA, true); // not recording: nothing
    // Trace: A down at 1500 is the first event and gets no pause; the repeat at 1530 is dropped;
    // the A release at 1620 follows a 120 ms pause; B down at 1635 comes only 15 ms later, under
    // the 20 ms interval, so no pause is added; the B release at 1700 follows 65 ms.
    EXPECT_EQ(recorded(), (std::vector<MacroEvent>{key(kKeyA, 1), delay(120), key(kKeyA, 2), key(kKeyB, 1),
                                                   delay(65), key(kKeyB, 2)}));
    m_recorder.RefreshList();
    EXPECT_EQ(m_recorder.EventList().count(), 7);
    // Seven rows are the six events plus the start event, and 0.185 sec is the sum of the pauses,
    // 120 + 65 ms.
    EXPECT_EQ(m_recorder.StatusText(), QStringLiteral("6 Items were recorded (0.185 sec)"));
}

TEST_F(MacroRecTest, EachRecordKeepsItsOwnValues) {
    open(RECOPT_KEYS);
    m_recorder.SetRecording(true);
    // Both records arrive before the first command is handled.
    m_recorder.PostRecKey(RecInput{kVkA, kScanA, 1, 0, 0, 0, 0});
    m_recorder.PostRecKey(RecInput{kVkB, kScanB, 1, 0, 0, 0, 0});
    QApplication::processEvents();
    EXPECT_EQ(recorded(), (std::vector<MacroEvent>{key(kKeyA, 1), key(kKeyB, 1)}));
}

TEST_F(MacroRecTest, AReleaseWithoutItsPressGetsBothHalves) {
    g_RecHeldKeys = {static_cast<std::uint32_t>(kKeyA)}; // left over from an earlier run
    open(RECOPT_KEYS);
    // Opening the recorder empties the held-key set left over from an earlier run.
    EXPECT_TRUE(g_RecHeldKeys.empty());
    m_recorder.SetRecording(true);
    keyAt(1000, kVkA, kScanA, false);
    // A release with no press on record becomes a press, a 20 ms pause (RecEventTimeInterval) and
    // the release.
    EXPECT_EQ(recorded(), (std::vector<MacroEvent>{key(kKeyA, 1), delay(20), key(kKeyA, 2)}));
}

TEST_F(MacroRecTest, AbsoluteClicksCarryTheirPosition) {
    open(RECOPT_BUTTONS | RECOPT_POSITION | RECOPT_ABSOLUTE);
    m_recorder.SetRecording(true);
    buttonAt(1000, 1, true, 100, 200);
    buttonAt(1100, 1, false, 100, 200);
    const std::uint32_t absolute = MOUSE_MOVE | MOUSE_ABSOLUTE;
    // Each button comes after an absolute move to its position and a 20 ms pause; because
    // RECOPT_DELAYS is off, the 100 ms between press and release is not recorded.
    EXPECT_EQ(recorded(),
              (std::vector<MacroEvent>{mouse(100, 200, absolute), delay(20), mouse(0, 0, MOUSE_LEFTDOWN),
                                       mouse(100, 200, absolute), delay(20), mouse(0, 0, MOUSE_LEFTUP)}));
}

TEST_F(MacroRecTest, RelativeClicksStartFromAnOrigin) {
    open(RECOPT_BUTTONS | RECOPT_POSITION);
    m_recorder.SetRecording(true);
    buttonAt(1000, 1, true, 300, 400);
    buttonAt(1100, 1, false, 300, 400);
    buttonAt(1200, 1, true, 310, 390);
    // Trace: an absolute move to 0,0 and a 50 ms pause set the origin; the first press moves by
    // 300,400; the release at the same spot moves by 0,0; the press at 310,390 moves by 310-300
    // and 390-400, which is 10,-10.
    EXPECT_EQ(recorded(),
              (std::vector<MacroEvent>{mouse(0, 0, MOUSE_MOVE | MOUSE_ABSOLUTE), delay(50),
                                       mouse(300, 400, MOUSE_MOVE), delay(20), mouse(0, 0, MOUSE_LEFTDOWN),
                                       mouse(0, 0, MOUSE_MOVE), delay(20), mouse(0, 0, MOUSE_LEFTUP),
                                       mouse(10, -10, MOUSE_MOVE), delay(20), mouse(0, 0, MOUSE_LEFTDOWN)}));
}

TEST_F(MacroRecTest, ButtonsAndWheelWithoutPosition) {
    open(RECOPT_BUTTONS | RECOPT_WHEEL);
    m_recorder.SetRecording(true);
    buttonAt(1000, 2, true, 5, 5);
    buttonAt(1000, 2, false, 5, 5);
    buttonAt(1000, 6, true, 5, 5);
    buttonAt(1000, 6, false, 5, 5);
    buttonAt(1000, 11, true, 5, 5, 0xFF88);
    // Without RECOPT_POSITION no moves are recorded, and because every record arrives at 1000 no
    // pauses come between them; code 11 carries the wheel word 0xFF88.
    EXPECT_EQ(recorded(),
              (std::vector<MacroEvent>{mouse(0, 0, MOUSE_RIGHTDOWN), mouse(0, 0, MOUSE_RIGHTUP),
                                       mouse(0, 0, 0x20080), mouse(0, 0, 0x20100), mouse(0, 0, 0xFF880800)}));
}

TEST_F(MacroRecTest, StopsAtTheEventLimitWithOneMessage) {
    open(RECOPT_KEYS | RECOPT_DELAYS);
    // Together with the start event this leaves one free place below kEventLimit.
    m_macro.events.resize(CMacroRec::kEventLimit - 1, delay(1));
    m_recorder.SetRecording(true);
    // The pause before the key takes the last place; the key itself is refused.
    m_prompts->expectMessage(QStringLiteral("exceeded the maximum size"));
    keyAt(2000, kVkA, kScanA, true);
    // The pause is 1000 ms, from the 1000 ms clock at SetRecording to the key at 2000.
    EXPECT_EQ(m_macro.events.back(), delay(1000));
    // Once the limit stops the recording, this key adds nothing and raises no second message,
    // since only one message is scripted.
    keyAt(3000, kVkB, kScanB, true);
    EXPECT_FALSE(m_recorder.IsRecording());
    EXPECT_EQ(m_macro.events.size(), CMacroRec::kEventLimit);
    EXPECT_TRUE(m_prompts->scriptDone());
}

TEST_F(MacroRecTest, StatusStopButtonEndsTheRecording) {
    open(RECOPT_KEYS);
    m_recorder.SetRecording(true);
    ASSERT_NE(g_pRecStatus, nullptr);
    // The strip's stop handler ends the recording in the recorder and also clears g_pRecStatus.
    g_pRecStatus->OnStop();
    EXPECT_FALSE(m_recorder.IsRecording());
    EXPECT_EQ(g_pRecStatus, nullptr);
}

TEST_F(MacroRecTest, StatusClockShowsTheTimeFromZero) {
    CRecStatus status;
    ASSERT_TRUE(status.Create(CRecStatus::IDD, nullptr));
    EXPECT_EQ(status.size(), QSize(CRecStatus::kWidth, CRecStatus::kHeight));
    status.OnClockStart();
    EXPECT_TRUE(status.Timers().IsRunning(CRecStatus::IDT_REC_CLOCK));
    status.OnClockStop();
    EXPECT_FALSE(status.Timers().IsRunning(CRecStatus::IDT_REC_CLOCK));
    // Stopping the clock straight after starting it leaves the counter at zero.
    EXPECT_EQ(status.CounterText(), QStringLiteral("00:00:00.000"));
}

// The strip's STOP button shows its face and its word, white on the button.
TEST_F(MacroRecTest, StatusStripShowsItsStopButtonWithItsWord) {
    CRecStatus status;
    ASSERT_TRUE(status.Create(CRecStatus::IDD, nullptr));
    status.OnClockStop();
    status.show();
    QApplication::processEvents();
    const QImage picture = status.grab().toImage();
    EXPECT_TRUE(saveScreenshot(picture, "rec_status"));
    // The rectangle covers 35 x 29 = 1015 pixels; a pixel counts as white when its lightness is
    // above 220, and as the blue face when its blue is more than 40 above its red.
    const QRect stop(262, 3, 35, 29);
    int white = 0;
    int face = 0;
    for (int y = stop.top(); y <= stop.bottom(); ++y) {
        for (int x = stop.left(); x <= stop.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            white += pixel.lightness() > 220 ? 1 : 0;
            face += pixel.blue() > pixel.red() + 40 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 25) << "the word";
    EXPECT_GT(face, 300) << "the face";
}

TEST_F(MacroRecTest, OkStoresNameAndRepeat) {
    open(RECOPT_KEYS);
    struct Case {
        const char* count;
        UINT radio;
        std::int32_t repeat;
    };
    const Case cases[] = {{"-5", CMacroRec::IDC_REPEAT_COUNT, 0x0424},
                          {"70000", CMacroRec::IDC_REPEAT_COUNT, static_cast<std::int32_t>(0xFFFF0424)},
                          {"7", CMacroRec::IDC_REPEAT_INFINITE, 0x70124}};
    // Each case runs on the same open dialog: choose the radio, type the count and the name, press
    // OK, and read the repeat word stored in the macro.
    for (const Case& c : cases) {
        m_recorder.OnCommand(c.radio);
        m_recorder.CountEdit().setText(QLatin1String(c.count));
        m_recorder.NameEdit().setText(QStringLiteral("Typed"));
        m_recorder.OnOK();
        EXPECT_EQ(m_macro.repeat, c.repeat) << c.count;
        EXPECT_EQ(m_macro.name, QStringLiteral("Typed"));
    }
    // After all three OK presses the dialog's result is IDOK.
    EXPECT_EQ(m_recorder.Result(), static_cast<int>(IDOK));
}

TEST_F(MacroRecTest, OptionsToggleTheirBitsAndStayAfterARecording) {
    open(0xB7);
    m_recorder.OnOptionClicked(CMacroRec::IDC_OPT_ABSOLUTE);
    m_recorder.OnOptionClicked(CMacroRec::IDC_OPT_ABSOLUTE);
    // Toggling ABSOLUTE twice returns the options to the opening value, which already has the
    // movement bit clear.
    EXPECT_EQ(g_AppIni.RecOptions, 0xB7 & ~RECOPT_MOVEMENT);
    m_recorder.OnOptionClicked(CMacroRec::IDC_OPT_POSITION);
    EXPECT_EQ(g_AppIni.RecOptions & RECOPT_POSITION, RECOPT_POSITION);
    // With POSITION set, the ABSOLUTE option can be used.
    EXPECT_TRUE(m_recorder.Button(CMacroRec::IDC_OPT_ABSOLUTE)->isEnabled());
    const std::int32_t before = g_AppIni.RecOptions;
    m_recorder.SetRecording(true);
    EXPECT_FALSE(m_recorder.Button(CMacroRec::IDC_OPT_KEYS)->isEnabled());
    m_recorder.SetRecording(false);
    // While recording the option buttons are disabled, and stopping changes none of the option
    // bits.
    EXPECT_EQ(g_AppIni.RecOptions, before);
    EXPECT_TRUE(m_recorder.Button(CMacroRec::IDC_OPT_KEYS)->isEnabled());
}

TEST_F(MacroRecTest, Screenshot) {
    open(0xB7);
    m_recorder.SetRecording(true);
    keyAt(1500, kVkA, kScanA, true);
    keyAt(1620, kVkA, kScanA, false);
    m_recorder.SetRecording(false);
    m_recorder.RefreshList();
    m_recorder.show();
    QApplication::processEvents();
    const QImage picture = m_recorder.grab().toImage();
    // The grabbed picture has the recorder's fixed kWidth x kHeight size.
    EXPECT_EQ(picture.size(), QSize(CMacroRec::kWidth, CMacroRec::kHeight));
    EXPECT_TRUE(saveScreenshot(picture, "macro_recorder"));
}

} // namespace
