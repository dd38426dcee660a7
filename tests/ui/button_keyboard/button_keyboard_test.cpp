/*
 * Tests the small window that records a key combination for one mouse button and hands it to the
 * page that opened it. ShowForButton gives the window a page, an owner kind, a button index and
 * the button's two function words, and loads any keys those words hold. Keys then arrive as raw
 * keyboard records through OnRawKeyboard, whether the window is shown or hidden. OK passes the
 * recorded text and key bytes to the page through AssignKeyboardKey, or for some owner kinds with
 * nothing recorded sends the page its ID_BUTTON_DEFAULT command. Again empties the combination;
 * Cancel hands nothing over. The fixture builds one window per test under a hub widget and stores
 * it in g_pButtonKeyboard, which is what ButtonKeyboard() returns.
 */
#include "controls/ui/gdip_button.h"
#include "keyentry/ui/button_keyboard.h"
#include "platform/key_translation.h"
#include "platform/raw_input_filter.h"
#include "platform/ui/page_slots.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Linux key codes of the physical keys the tests press.
constexpr int kLinuxLeftCtrl = 29;
constexpr int kLinuxA = 30;
constexpr int kLinuxS = 31;
constexpr int kLinuxLeftShift = 42;
constexpr int kLinuxLeftAlt = 56;

using KeyBytes = std::array<BYTE, KEY_COMBINATION_KEY_BYTES>;

// Function records of a button: a custom keyboard function with Ctrl+S, and a mouse button.
constexpr DWORD kCtrlSLo = 0x16010101; // flags 0x01, KEYBOARD, LCTRL, S
// The second function word of the Ctrl+S record; no test here sets any bit in it.
constexpr DWORD kCtrlSHi = 0x00000000;
// A mouse-button record: showing the window with it loads no keys, as the empty combination
// expected after the second ShowForButton in ShowingLoadsTheKeysOfTheButton... shows.
constexpr DWORD kLeftClickLo = 0x00000B01;

// A mouse Button page as the window sees it: it takes key combinations and its DEFAULT
// command.
class FakeButtonPage : public platform::CommandDialog, public IKeyCombinationOwner {
public:
    // One AssignKeyboardKey call as the page received it. The defaulted == lets whole vectors of
    // calls be compared with EXPECT_EQ.
    struct Assignment {
        QString text;
        KeyBytes keys{};
        bool operator==(const Assignment&) const = default;
    };

    // Counts each ID_BUTTON_DEFAULT command, the other way OK can end besides an assignment.
    FakeButtonPage() {
        m_commands.on(ID_BUTTON_DEFAULT, [this](UINT) { ++defaults; });
    }

    // Copies exactly KEY_COMBINATION_KEY_BYTES bytes, so the window must pass at least that many.
    void AssignKeyboardKey(const QString& text, const BYTE* sixBytes) override {
        Assignment assignment{text, {}};
        std::copy_n(sixBytes, assignment.keys.size(), assignment.keys.begin());
        assignments.push_back(assignment);
    }

    std::vector<Assignment> assignments;
    int defaults = 0;
};

class ButtonKeyboardTest : public ::testing::Test {
protected:
    // A fixed English (United States) locale keeps texts such as "LCTRL + S" comparable;
    // m_savedLocale was default-constructed before this runs, so it holds the earlier default, and
    // TearDown puts that back.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_hub.setGeometry(0, 0, 800, 600);
        // The global is set before Create so that ButtonKeyboard(), and through it the raw-input
        // sink of KeysTypedAtTheWindow..., reaches this window.
        m_window = new CButtonKeyboard(&m_hub);
        g_pButtonKeyboard = m_window;
        m_window->Create(CButtonKeyboard::IDD, &m_hub);
    }
    void TearDown() override {
        delete m_window;
        g_pButtonKeyboard = nullptr;
        QLocale::setDefault(m_savedLocale);
    }

    // Translates a Linux key code into the raw record the window takes. altHeld marks a key
    // pressed with Alt held, which AKeyStillHeldIsHandedOver calls a system key-down. A failed
    // ASSERT here leaves only this helper, not the test.
    void raw(int linuxKey, bool down, bool altHeld = false) {
        const auto key = translateLinuxKey(linuxKey);
        ASSERT_TRUE(key.has_value()) << linuxKey;
        m_window->OnRawKeyboard(makeKeyRecord(*key, down, altHeld, false));
    }
    void pressAndRelease(int linuxKey) {
        raw(linuxKey, true);
        raw(linuxKey, false);
    }
    // processEvents lets anything OK posted to the queue run before the test checks the page.
    void clickOk() {
        QTest::mouseClick(&m_window->OkButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QLocale m_savedLocale;
    QWidget m_hub;
    FakeButtonPage m_page;
    CButtonKeyboard* m_window = nullptr;
};

// Each owner kind gets a fresh page. Ctrl and Shift are held while A goes down and up, so all
// three keys appear in one combination.
TEST_F(ButtonKeyboardTest, TheRecordedCombinationReachesEveryKindOfPageOnOk) {
    for (const int kind :
         {OWNER_KIND_JOSTREL, OWNER_KIND_HARVEX, OWNER_KIND_HARVEXPRO, OWNER_KIND_HARVEX3389}) {
        FakeButtonPage page;
        m_window->ShowForButton(&page, kind, 0, kLeftClickLo, 0);
        raw(kLinuxLeftCtrl, true);
        raw(kLinuxLeftShift, true);
        pressAndRelease(kLinuxA);
        raw(kLinuxLeftShift, false);
        raw(kLinuxLeftCtrl, false);
        EXPECT_EQ(m_window->CombinationText(), QStringLiteral("LCTRL + LSHIFT + A"));
        clickOk();

        // Text and key bytes reach the page together in a single call, and no default command is
        // sent.
        const std::vector<FakeButtonPage::Assignment> expected{
            {QStringLiteral("LCTRL + LSHIFT + A"), {0x03, 0x04, 0, 0, 0, 0}}};
        EXPECT_EQ(page.assignments, expected) << kind;
        EXPECT_EQ(page.defaults, 0) << kind;
        EXPECT_FALSE(m_window->isVisible());
    }
}

// With nothing recorded, Jostrel and None send the page its default command instead of an
// assignment; the other three kinds assign an empty text with six zero bytes.
TEST_F(ButtonKeyboardTest, OkWithNothingRecordedFollowsTheOwnerKind) {
    struct Case {
        int kind;
        bool assigns;
    };
    const Case cases[] = {{OWNER_KIND_JOSTREL, false},
                          {OWNER_KIND_HARVEX, true},
                          {OWNER_KIND_HARVEXPRO, true},
                          {OWNER_KIND_HARVEX3389, true},
                          {OWNER_KIND_NONE, false}};
    for (const Case& c : cases) {
        FakeButtonPage page;
        m_window->ShowForButton(&page, c.kind, 3, kLeftClickLo, 0);
        clickOk();
        if (c.assigns) {
            const std::vector<FakeButtonPage::Assignment> expected{{QString(), KeyBytes{}}};
            EXPECT_EQ(page.assignments, expected) << c.kind;
            EXPECT_EQ(page.defaults, 0) << c.kind;
        } else {
            EXPECT_TRUE(page.assignments.empty()) << c.kind;
            EXPECT_EQ(page.defaults, 1) << c.kind;
        }
        EXPECT_FALSE(m_window->isVisible());
    }
}

// A key that is pressed but never released still counts: usedCount is 2 for S and A, and OK hands
// over all three names with LALT.
TEST_F(ButtonKeyboardTest, AKeyStillHeldIsHandedOver) {
    m_window->ShowForButton(&m_page, OWNER_KIND_JOSTREL, 1, kLeftClickLo, 0);
    raw(kLinuxLeftAlt, true, true);
    raw(kLinuxS, true, true); // recorded on its system key-down
    raw(kLinuxA, true);       // shown while held
    EXPECT_EQ(m_window->m_Combination.usedCount, 2);
    clickOk();
    const std::vector<FakeButtonPage::Assignment> expected{
        {QStringLiteral("LALT + S + A"), {0x04, 0x16, 0x04, 0, 0, 0}}};
    EXPECT_EQ(m_page.assignments, expected);
}

// The window shows with the keys stored in the button's record, so "LCTRL + S" is there before
// anything is typed.
TEST_F(ButtonKeyboardTest, ShowingLoadsTheKeysOfTheButtonAndReplacesWhatWasTypedMeanwhile) {
    m_window->ShowForButton(&m_page, OWNER_KIND_HARVEX, 4, kCtrlSLo, kCtrlSHi);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->m_nButtonIndex, 4);
    EXPECT_EQ(m_window->m_nOwnerKind, OWNER_KIND_HARVEX);
    EXPECT_EQ(m_window->m_pOwnerPage, &m_page);
    EXPECT_EQ(m_window->CombinationText(), QStringLiteral("LCTRL + S"));
    EXPECT_EQ(m_window->m_Combination.usedCount, 1);

    // A key typed now takes the first slot; the stored modifier stays.
    pressAndRelease(kLinuxA);
    EXPECT_EQ(m_window->CombinationText(), QStringLiteral("LCTRL + A"));
    QTest::mouseClick(&m_window->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(m_window->isVisible());

    // Typed while hidden: recorded, but the next showing starts from its button.
    pressAndRelease(kLinuxS);
    EXPECT_EQ(m_window->CombinationText(), QStringLiteral("LCTRL + A + S"));
    // Showing again, here with the mouse-button record, throws away what was typed while hidden
    // and loads that record's keys, none.
    m_window->ShowForButton(&m_page, OWNER_KIND_HARVEX, 0, kLeftClickLo, 0);
    EXPECT_EQ(m_window->m_Combination, KeyCombination{});

    // Cancel handed nothing over.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_page.assignments.empty());
    EXPECT_EQ(m_page.defaults, 0);
}

// Shift is still held when Again is clicked, yet the next result is plain "S": Again empties the
// combination, including held keys.
TEST_F(ButtonKeyboardTest, AgainStartsFromAnEmptyCombination) {
    m_window->ShowForButton(&m_page, OWNER_KIND_HARVEXPRO, 2, kCtrlSLo, kCtrlSHi);
    raw(kLinuxLeftShift, true);
    pressAndRelease(kLinuxA);
    QTest::mouseClick(&m_window->AgainButton(), Qt::LeftButton);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->m_Combination, KeyCombination{});
    pressAndRelease(kLinuxS);
    clickOk();
    const std::vector<FakeButtonPage::Assignment> expected{{QStringLiteral("S"), {0, 0x16, 0, 0, 0, 0}}};
    EXPECT_EQ(m_page.assignments, expected);
}

// The page is destroyed while the window still points at it; OK must hide the window and drop the
// pointer rather than reach into the freed page.
TEST_F(ButtonKeyboardTest, APageGoneBeforeOkReceivesNothing) {
    auto page = std::make_unique<FakeButtonPage>();
    m_window->ShowForButton(page.get(), OWNER_KIND_JOSTREL, 0, kLeftClickLo, 0);
    page.reset();
    clickOk();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->m_pOwnerPage, nullptr);
}

// Each key is sent both to the focused button and to the window itself, for all three buttons;
// afterwards the window must still be open with the combination it loaded.
TEST_F(ButtonKeyboardTest, AltF4EnterEscapeSpaceAndF1CloseNothingAndPressNoButton) {
    m_window->ShowForButton(&m_page, OWNER_KIND_JOSTREL, 0, kCtrlSLo, kCtrlSHi);
    for (CGdipButton* button : {&m_window->OkButton(), &m_window->AgainButton(), &m_window->CancelButton()}) {
        button->setFocus();
        for (QWidget* target : {static_cast<QWidget*>(button), static_cast<QWidget*>(m_window)}) {
            QTest::keyClick(target, Qt::Key_F4, Qt::AltModifier);
            for (const Qt::Key key :
                 {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space, Qt::Key_F1})
                QTest::keyClick(target, key);
        }
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(m_page.assignments.empty());
    EXPECT_EQ(m_page.defaults, 0);
    EXPECT_EQ(m_window->CombinationText(), QStringLiteral("LCTRL + S")) << "AGAIN was not pressed";
}

// The program's raw input sees the keys typed at the window: Enter and Escape are recorded
// as keys, not taken as OK and Cancel.
TEST_F(ButtonKeyboardTest, KeysTypedAtTheWindowAreRecordedThroughRawInput) {
    // Forwards each raw keyboard record to the open window, if there is one.
    class ToWindow : public RawInputSink {
    public:
        void OnRawKeyboard(const RAWKEYBOARD& record) override {
            if (CButtonKeyboard* window = ButtonKeyboard())
                window->OnRawKeyboard(record);
        }
        void OnRawMouse(const RAWMOUSE&) override {}
    } sink;
    // While installed, the filter passes key events the program receives to the sink as raw
    // records.
    RawInputFilter filter(sink);
    filter.Install();

    m_window->ShowForButton(&m_page, OWNER_KIND_JOSTREL, 0, kLeftClickLo, 0);
    QWindow* window = m_window->windowHandle();
    ASSERT_NE(window, nullptr);
    // sendEvent delivers to the QWindow at once, so the events pass the installed filter before
    // the checks.
    const auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(window, &event);
    };
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    for (const int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_A}) {
        send(QEvent::KeyPress, key, Qt::NoModifier);
        send(QEvent::KeyRelease, key, Qt::NoModifier);
    }
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::processEvents();

    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->CombinationText(), QStringLiteral("LCTRL + Enter + ESC + A"));
    // The encoded form is compared as the whole seven-byte array.
    EXPECT_EQ(m_window->m_Combination.encode(), (std::array<BYTE, 7>{4, 0x01, 0x28, 0x29, 0x04, 0, 0}));
    EXPECT_TRUE(m_page.assignments.empty());
}

// The window is created hidden, frameless and on top, and its three buttons carry their words in
// their images, so the captions stay empty.
TEST_F(ButtonKeyboardTest, ABorderlessPanelOnTopWithItsThreeButtons) {
    EXPECT_EQ(ButtonKeyboard(), m_window);
    EXPECT_FALSE(m_window->isVisible()) << "hidden until a page shows it";
    EXPECT_EQ(m_window->size(), QSize(296, 184));
    EXPECT_EQ(m_window->Panel().size(), QSize(296, 184));
    const Qt::WindowFlags flags = m_window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));

    struct Button {
        CGdipButton* button;
        UINT id;
        UINT face;
        QRect place;
    };
    const Button buttons[] = {
        {&m_window->OkButton(), IDOK, 529, QRect(26, 143, 85, 23)},
        {&m_window->AgainButton(), CButtonKeyboard::IDC_AGAIN, 600, QRect(115, 143, 67, 23)},
        {&m_window->CancelButton(), IDCANCEL, 528, QRect(188, 143, 67, 23)},
    };
    for (const Button& b : buttons) {
        EXPECT_EQ(b.button->GetDlgCtrlID(), b.id);
        EXPECT_EQ(b.button->Look().imageId, b.face);
        EXPECT_EQ(b.button->geometry(), b.place);
        EXPECT_TRUE(b.button->Look().caption.isEmpty()) << "the face carries the word";
    }
}

// The press lands on (150, 130); the move and the release carry a global point 40 right and 25
// down, so the window must end 40 right and 25 down of where it started.
TEST_F(ButtonKeyboardTest, IsDraggedByAFreeSpot) {
    m_window->ShowForButton(&m_page, OWNER_KIND_JOSTREL, 0, kLeftClickLo, 0);
    m_window->move(300, 200);
    const QPoint start = m_window->pos();
    const QPoint local(150, 130); // between the keys and the buttons
    const QPointF global = m_window->mapToGlobal(QPointF(local));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), global + QPointF(40, 25), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global + QPointF(40, 25), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &release);
    EXPECT_EQ(m_window->pos(), start + QPoint(40, 25));
}

// After grab paints the window, FirstErase reports false, and a second grab must equal the first.
// The image is saved to the directory TOLVARN_SCREENSHOT_DIR names, created first if needed.
TEST_F(ButtonKeyboardTest, Screenshot) {
    m_window->ShowForButton(&m_page, OWNER_KIND_HARVEX, 2, kCtrlSLo, kCtrlSHi);
    raw(kLinuxLeftShift, true);
    pressAndRelease(kLinuxA);
    const QImage first = m_window->grab().toImage();
    EXPECT_FALSE(m_window->FirstErase());
    EXPECT_EQ(first.size(), QSize(296, 184));
    // Later paints draw the same picture.
    EXPECT_EQ(m_window->grab().toImage(), first);
    QDir().mkpath(QStringLiteral(TOLVARN_SCREENSHOT_DIR));
    EXPECT_TRUE(first.save(QStringLiteral(TOLVARN_SCREENSHOT_DIR "/button_keyboard.png")));
}

} // namespace
