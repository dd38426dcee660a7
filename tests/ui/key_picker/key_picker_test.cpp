/*
 * Tests the modal key picker CKeyboard, which shows a picture of a keyboard and mouse with one
 * checkable control per key index and returns the chosen keys as bits of a RemapTarget together
 * with a count byte. run() drives it as a page does: it sets m_KeyBitmap and m_nKeyCount, queues
 * the test's actions onto the loop DoModal runs, and clicks OK unless the actions ended the
 * picker. Keys arrive by clicks on their controls, by raw records passed to the static
 * CKeyboard::KeyDown, which reaches the open picker, or through an installed RawInputFilter. The
 * layout-language source set in SetUp chooses the ISO or ANSI picture and the captions;
 * ScopedScriptedPrompts records the messages shown.
 */
#include "controls/ui/gdip_button.h"
#include "keyentry/key_picker_sources.h"
#include "keyentry/ui/key_picker.h"
#include "keytables/ui/key_window_arrays.h"
#include "platform/command_ids.h"
#include "platform/key_translation.h"
#include "platform/raw_input_filter.h"
#include "support/scripted_prompts.h"

#include <functional>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Key indices of the picture.
constexpr std::size_t kA = 59;
constexpr std::size_t kB = 80;
constexpr std::size_t kC = 78;
constexpr std::size_t kLeftShift = 74;
constexpr std::size_t kK45 = 75;
constexpr std::size_t kEnter = 70;
constexpr std::size_t kKeypadEnter = 91;
constexpr std::size_t kLeftCtrl = 92;
constexpr std::size_t kLeftWin = 93;
constexpr std::size_t kLeftAlt = 94;
constexpr std::size_t kSpace = 95;
constexpr std::size_t kFn = 97;
constexpr std::size_t kRightCtrl = 99;
constexpr std::size_t kMouseL = 105;
constexpr std::size_t kMouseR = 107;

// Linux key codes of the physical keys the tests press.
constexpr int kLinuxA = 30;
constexpr int kLinuxEnter = 28;
constexpr int kLinuxLeftAlt = 56;
constexpr int kLinuxIsoKey = 86;
constexpr int kLinuxKeypadEnter = 96;
constexpr int kLinuxRightCtrl = 97;
constexpr int kLinuxRightWin = 126;

// The message expected when a seventh key is refused.
const QString kSixKeys = QStringLiteral("You can press up to 6 simultaneously");

// Uses EXPECT rather than ASSERT so it can return a record; for an unknown code it returns a
// record built from a default KeyTranslation, and the test has already failed.
RAWKEYBOARD keyRecord(int linuxKey, bool down, bool altHeld = false) {
    const auto key = translateLinuxKey(linuxKey);
    EXPECT_TRUE(key.has_value()) << linuxKey;
    return makeKeyRecord(key.value_or(KeyTranslation{}), down, altHeld, false);
}

// What the hub does with a physical key while the picker is open; the key's handler then
// runs from the queue.
void physical(int linuxKey, bool down, bool altHeld = false) {
    const RAWKEYBOARD record = keyRecord(linuxKey, down, altHeld);
    CKeyboard::KeyDown(&record);
    QCoreApplication::processEvents();
}

void pressAndRelease(int linuxKey) {
    physical(linuxKey, true);
    physical(linuxKey, false);
}

class KeyPickerTest : public ::testing::Test {
protected:
    // The source reads m_layoutLanguage each time it is called, so a test switches pictures by
    // assigning it before run. TearDown installs an empty function in its place.
    void SetUp() override {
        SetKeyPickerLayoutLanguageSource([this] { return m_layoutLanguage; });
        m_page.setGeometry(100, 100, 1800, 900);
    }
    void TearDown() override {
        SetKeyPickerLayoutLanguageSource({});
        // Each message the test told the prompts to expect must have been shown.
        EXPECT_TRUE(m_prompts->scriptDone());
    }

    // Runs the picker as a page does: the record's target in, the count byte 0, DoModal;
    // the actions run while it is open, then OK is clicked unless they ended it.
    struct Outcome {
        int result = 0;
        RemapTarget bitmap{};
        BYTE count = 0;
    };
    // The picker is parented to m_page. The zero-delay timer fires only once DoModal's own event
    // loop runs, so the actions see the picker open; with the picker as context the call is
    // dropped if it is destroyed first. The by-reference captures stay valid because run waits
    // inside DoModal.
    Outcome run(const RemapTarget& target, const std::function<void(CKeyboard&)>& actions) {
        CKeyboard picker(&m_page);
        picker.m_KeyBitmap = target;
        picker.m_nKeyCount = 0;
        QTimer::singleShot(0, &picker, [&] {
            actions(picker);
            QCoreApplication::processEvents();
            // Actions that already ended the picker, by Cancel for instance, get no OK click.
            if (!picker.IsEnded())
                QTest::mouseClick(&picker.OkButton(), Qt::LeftButton);
        });
        Outcome outcome;
        // The bitmap and count are read after DoModal returns, which is what a page would see.
        outcome.result = picker.DoModal();
        outcome.bitmap = picker.m_KeyBitmap;
        outcome.count = picker.m_nKeyCount;
        return outcome;
    }

    static void click(CKeyboard& picker, std::size_t index) {
        QTest::mouseClick(picker.KeyControl(index), Qt::LeftButton);
    }
    static bool checked(CKeyboard& picker, std::size_t index) {
        return picker.KeyControl(index)->GetCheck() != 0;
    }
    // The checked look as drawn, captured from the control, which can differ from GetCheck.
    static bool checkedLook(CKeyboard& picker, std::size_t index) {
        KeyButtonState state;
        KeyButtonArray::Capture(*picker.KeyControl(index), state);
        return state.checkedLook;
    }

    // English (United States); the cases of TheKeyboardLayoutChoosesThePictureAndTheCaptions pair
    // it with the ANSI picture.
    LANGID m_layoutLanguage = 0x0409;
    // The labels and button states tests read to see the captions the picker set for the language.
    KeyboardKeyArrays m_arrays{KeyLabelsUs108};
    testsupport::ScopedScriptedPrompts m_prompts;
    QWidget m_page;
};

// Five keys clicked make the count 5; A clicked again leaves 4, and only the bits of the four
// still checked come back.
TEST_F(KeyPickerTest, ClickedKeysComeBackAsTheirBits) {
    const Outcome outcome = run({}, [](CKeyboard& picker) {
        for (const std::size_t key : {kA, kC, kRightCtrl, kFn, kMouseL})
            click(picker, key);
        EXPECT_EQ(picker.m_nKeyCount, 5);
        // A second click takes the key back.
        click(picker, kA);
        EXPECT_FALSE(checked(picker, kA));
        EXPECT_TRUE(checked(picker, kC));
        EXPECT_TRUE(checkedLook(picker, kC));
        EXPECT_FALSE(checkedLook(picker, kA));
    });
    EXPECT_EQ(outcome.result, static_cast<int>(IDOK));
    EXPECT_EQ(outcome.count, 4);
    RemapTarget expected{};
    expected[0] = 0x02 | 0x04; // FN, MouseL
    expected[6] = 0x10;        // C
    expected[12] = 0x40;       // right Ctrl
    EXPECT_EQ(outcome.bitmap, expected);
}

// Two messages are scripted: one for the seventh click and one for the seventh physical key.
TEST_F(KeyPickerTest, ASeventhKeyIsRefusedAndTheSixStay) {
    m_prompts->expectMessage(kSixKeys);
    m_prompts->expectMessage(kSixKeys);
    const std::vector<std::size_t> six = {kLeftCtrl, kLeftShift, kLeftAlt, kLeftWin, kFn, kMouseR};
    const Outcome outcome = run({}, [&](CKeyboard& picker) {
        for (const std::size_t key : six)
            click(picker, key);
        EXPECT_EQ(picker.m_nKeyCount, 6);
        const RemapTarget sixBits = picker.m_KeyBitmap;

        click(picker, kA);
        EXPECT_EQ(m_prompts->texts(), QStringList{kSixKeys});
        // The count reads 7 right after the refused click, though A's check and bit were not kept.
        EXPECT_EQ(picker.m_nKeyCount, 7);
        EXPECT_FALSE(checked(picker, kA));
        EXPECT_EQ(picker.m_KeyBitmap, sixBits);
        EXPECT_FALSE(checkedLook(picker, kA));

        // A seventh physical key is refused the same way.
        pressAndRelease(kLinuxA);
        EXPECT_EQ(m_prompts->texts().size(), 2);
        EXPECT_FALSE(checked(picker, kA));
        EXPECT_EQ(picker.m_KeyBitmap, sixBits);

        // One of the six goes; now the seventh fits.
        click(picker, kLeftCtrl);
        // With LeftCtrl taken back the count reads 5, so it is back to six before this click.
        EXPECT_EQ(picker.m_nKeyCount, 5);
        click(picker, kA);
        EXPECT_EQ(picker.m_nKeyCount, 6);
    });
    EXPECT_EQ(outcome.count, 6);
    // SelectedKeys lists indices in ascending order; all expected vectors in this file follow it.
    EXPECT_EQ(SelectedKeys(outcome.bitmap),
              (std::vector<std::size_t>{kA, kLeftShift, kLeftWin, kLeftAlt, kFn, kMouseR}));
}

// Pressing a physical key changes nothing; its release toggles the key.
TEST_F(KeyPickerTest, APhysicalKeyTogglesItsKeyWhenReleased) {
    const Outcome outcome = run({}, [](CKeyboard& picker) {
        physical(kLinuxA, true);
        EXPECT_FALSE(checked(picker, kA)) << "a held key selects nothing";
        EXPECT_EQ(picker.m_KeyBitmap, RemapTarget{});
        physical(kLinuxA, false);
        EXPECT_TRUE(checked(picker, kA));
        EXPECT_TRUE(IsKeySelected(picker.m_KeyBitmap, kA));

        // The twins of both sides, told apart by the E0 prefix.
        pressAndRelease(kLinuxRightCtrl);
        pressAndRelease(kLinuxKeypadEnter);
        pressAndRelease(kLinuxEnter);
        // Alt held makes this a system key record, and its release still toggles LeftAlt.
        physical(kLinuxLeftAlt, true, true);
        physical(kLinuxLeftAlt, false, true); // a system key release

        // Keys the picture does not have select nothing.
        pressAndRelease(kLinuxRightWin);
        // A record carrying kRawFakeVirtualKey toggles no key.
        RAWKEYBOARD fake = keyRecord(kLinuxA, false);
        fake.VKey = kRawFakeVirtualKey;
        CKeyboard::KeyDown(&fake);
        QCoreApplication::processEvents();

        // Once more takes A back.
        pressAndRelease(kLinuxA);
        EXPECT_FALSE(checked(picker, kA));
    });
    // A went on and off again, leaving Enter, keypad Enter, LeftAlt and RightCtrl: four keys.
    EXPECT_EQ(outcome.count, 4);
    EXPECT_EQ(SelectedKeys(outcome.bitmap),
              (std::vector<std::size_t>{kEnter, kKeypadEnter, kLeftAlt, kRightCtrl}));
    EXPECT_EQ(outcome.bitmap[12], 0x40);
    EXPECT_EQ(outcome.bitmap[15], 0x08 | 0x40);
}

// The ANSI picture hides the K45 control, yet physical key 86 still checks it and sets its bit,
// byte 3 value 0x10.
TEST_F(KeyPickerTest, TheAnsiPictureHidesK45ButItsPhysicalKeyStillSelectsIt) {
    m_layoutLanguage = 0x0409;
    const Outcome outcome = run({}, [](CKeyboard& picker) {
        EXPECT_EQ(picker.Layout(), KeyPictureLayout::Ansi);
        EXPECT_FALSE(picker.KeyControl(kK45)->isVisible());
        EXPECT_EQ(picker.KeyControl(kLeftShift)->geometry(), QRect(24, 276, 107, 42));
        pressAndRelease(kLinuxIsoKey);
        EXPECT_TRUE(checked(picker, kK45));
    });
    RemapTarget expected{};
    expected[3] = 0x10;
    EXPECT_EQ(outcome.bitmap, expected);
    EXPECT_EQ(outcome.count, 1);
}

// Besides A's bit, the caller's target has bits set directly in bytes 0, 14 and 16; all of them
// must come back unchanged while no key is clicked.
TEST_F(KeyPickerTest, TheCallersBitsComeBackUntilTheirKeyIsClicked) {
    RemapTarget target = RemapTargetOf({kA});
    target[0] |= 0x01;
    target[14] |= 0x08;
    target[16] = 0xFF;

    // Nothing clicked: everything as it came, no key selected.
    Outcome outcome = run(target, [](CKeyboard& picker) {
        for (std::size_t i = 0; i < picker.KeyCount(); ++i)
            EXPECT_FALSE(checked(picker, i)) << i;
    });
    EXPECT_EQ(outcome.bitmap, target);
    // Bits that came in with the target are not counted; the count covers only keys checked in
    // this showing.
    EXPECT_EQ(outcome.count, 0);

    // Another key checked and unchecked again.
    outcome = run(target, [](CKeyboard& picker) {
        click(picker, kB);
        click(picker, kB);
    });
    EXPECT_EQ(outcome.bitmap, target);
    EXPECT_EQ(outcome.count, 0);

    // The key of a bit the caller sent, checked and unchecked: its bit goes.
    outcome = run(target, [](CKeyboard& picker) {
        click(picker, kA);
        click(picker, kA);
    });
    RemapTarget withoutA = target;
    // Checking and unchecking A clears A's bit, and only that one.
    SelectKey(withoutA, kA, false);
    EXPECT_EQ(outcome.bitmap, withoutA);
    EXPECT_EQ(outcome.count, 0);
}

// DoModal is called directly here so that the result of closing by the picture's close button can
// be checked. Each key goes to a key control and to the picker; none may end the picker or flip
// A's check.
TEST_F(KeyPickerTest, EnterEscapeSpaceAndF1EndAndTriggerNothing) {
    CKeyboard picker(&m_page);
    QTimer::singleShot(0, &picker, [&] {
        click(picker, kA);
        for (QWidget* target :
             {static_cast<QWidget*>(picker.KeyControl(kA)), static_cast<QWidget*>(&picker)}) {
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space,
                                      Qt::Key_F1, Qt::Key_Meta, Qt::Key_Super_L})
                QTest::keyClick(target, key);
        }
        EXPECT_FALSE(picker.IsEnded());
        EXPECT_TRUE(checked(picker, kA)) << "Space flips no key";
        // The close button in the picture cancels.
        QTest::mouseClick(&picker.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(picker.DoModal(), static_cast<int>(IDCANCEL));
}

// The program's raw input sees every key at the picker's window: Space toggles the Space
// key, not the key that has the focus.
TEST_F(KeyPickerTest, TypingOnThePhysicalKeyboardReachesThePickerThroughRawInput) {
    // The sink passes every raw record to the static KeyDown. Space is sent while kC has the
    // focus, and it checks kSpace, leaving kC as it was.
    class ToOpenPicker : public RawInputSink {
    public:
        void OnRawKeyboard(const RAWKEYBOARD& record) override { CKeyboard::KeyDown(&record); }
        void OnRawMouse(const RAWMOUSE&) override {}
    } sink;
    RawInputFilter filter(sink);
    filter.Install();
    const Outcome outcome = run({}, [](CKeyboard& picker) {
        click(picker, kC);
        picker.KeyControl(kC)->setFocus();
        QWindow* window = picker.windowHandle();
        ASSERT_NE(window, nullptr);
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_A}) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, Qt::NoModifier);
                QCoreApplication::sendEvent(window, &event);
            }
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(checked(picker, kC));
        EXPECT_TRUE(checked(picker, kSpace));
        EXPECT_TRUE(checked(picker, kA));
    });
    EXPECT_EQ(SelectedKeys(outcome.bitmap), (std::vector<std::size_t>{kA, kC, kSpace}));
    EXPECT_EQ(outcome.count, 3);
}

// Per language: the picture used, key 48's caption and the left mouse key's caption, with the same
// window size and button places for both pictures.
TEST_F(KeyPickerTest, TheKeyboardLayoutChoosesThePictureAndTheCaptions) {
    struct Case {
        LANGID language;
        KeyPictureLayout layout;
        const char* bracket; // key 48
        const char* mouseLeft;
    };
    const Case cases[] = {
        {0x041D, KeyPictureLayout::Iso, "Å", "M-L"}, // Swedish
        {0x0407, KeyPictureLayout::Iso, "[", ""},    // German: ISO, US captions
        {0x0809, KeyPictureLayout::Iso, "[", ""},    // English (United Kingdom)
        {0x0409, KeyPictureLayout::Ansi, "[", ""},   // English (United States)
    };
    for (const Case& c : cases) {
        m_layoutLanguage = c.language;
        run({}, [&](CKeyboard& picker) {
            EXPECT_EQ(picker.Layout(), c.layout) << std::hex << c.language;
            EXPECT_EQ(picker.size(), QSize(1277, 405));
            EXPECT_EQ(picker.Picture().size(), QSize(1277, 405));
            EXPECT_TRUE(picker.windowFlags().testFlag(Qt::FramelessWindowHint));
            EXPECT_EQ(picker.KeyControl(kK45)->isVisible(), c.layout == KeyPictureLayout::Iso);
            // Only keys shown in the layout have their rectangle compared with KeyboardKeyRects.
            for (std::size_t i = 0; i < picker.KeyCount(); ++i) {
                if (KeyShownIn(i, c.layout)) {
                    EXPECT_EQ(picker.KeyControl(i)->geometry(), KeyboardKeyRects(c.layout)[i].ToQRect()) << i;
                }
            }
            EXPECT_EQ(m_arrays.labels[48], QString::fromUtf8(c.bracket));
            EXPECT_EQ(m_arrays.labels[kMouseL], QString::fromUtf8(c.mouseLeft));
            EXPECT_EQ(m_arrays.buttons.State(48).lowerText, QString::fromUtf8(c.bracket));
            EXPECT_EQ(picker.OkButton().geometry(), QRect(607, 380, 63, 24));
            EXPECT_EQ(picker.CancelButton().geometry(), QRect(1258, 4, 14, 14));
        });
    }
}

// (362, 348) is the page's centre (1000, 550) less half the picker's size rounded down (638, 202).
// On the 400 by 300 page the same sum is negative, and the picker is expected at (0, 0).
TEST_F(KeyPickerTest, StandsCentredOverItsPageAndNeverOffTheScreen) {
    run({}, [](CKeyboard& picker) { EXPECT_EQ(picker.pos(), QPoint(362, 348)); });
    m_page.setGeometry(0, 0, 400, 300);
    run({}, [](CKeyboard& picker) { EXPECT_EQ(picker.pos(), QPoint(0, 0)); });
}

// The picker is the open one from construction to destruction; with none open, KeyDown with a
// record or with null must simply return.
TEST_F(KeyPickerTest, IsTheOpenKeyPickerForItsLife) {
    EXPECT_EQ(rawinput::openKeyPicker(), nullptr);
    {
        CKeyboard picker(&m_page);
        EXPECT_EQ(rawinput::openKeyPicker(), &picker);
    }
    EXPECT_EQ(rawinput::openKeyPicker(), nullptr);
    // A record with no picker open goes nowhere.
    const RAWKEYBOARD record = keyRecord(kLinuxA, false);
    CKeyboard::KeyDown(&record);
    CKeyboard::KeyDown(nullptr);
}

// Three keys are checked before grabbing so the image shows the checked look; each picture must
// paint the same twice and is saved under its file name.
TEST_F(KeyPickerTest, ScreenshotsOfBothPictures) {
    for (const auto& [language, name] : {std::pair{LANGID{0x041D}, "key_picker_iso.png"},
                                         std::pair{LANGID{0x0409}, "key_picker_ansi.png"}}) {
        m_layoutLanguage = language;
        run({}, [name = QString::fromLatin1(name)](CKeyboard& picker) {
            for (const std::size_t key : {kLeftCtrl, kC, kMouseL})
                click(picker, key);
            const QImage first = picker.grab().toImage();
            EXPECT_FALSE(picker.FirstErase());
            EXPECT_EQ(first.size(), QSize(1277, 405));
            // Later paints draw the same picture.
            EXPECT_EQ(picker.grab().toImage(), first);
            QDir().mkpath(QStringLiteral(TOLVARN_SCREENSHOT_DIR));
            EXPECT_TRUE(first.save(QStringLiteral(TOLVARN_SCREENSHOT_DIR "/") + name));
        });
    }
}

} // namespace
