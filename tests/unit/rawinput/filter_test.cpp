/*
 * Sends synthetic Qt key, mouse and wheel events through an installed RawInputFilter and checks
 * the raw keyboard and mouse records it passes to a recording sink. An event sent to a QWindow
 * becomes a record, but the same event sent to a plain QObject does not, so a keystroke that Qt
 * delivers to both is recorded once. The filter only observes and lets every event through. The
 * last test gives the filter a skip predicate and checks which windows' keys are kept from the
 * sink.
 */
#include "app/raw_input_router.h"
#include "platform/raw_input_filter.h"
#include "platform/ui/open_file_dialog.h"
#include "platform/virtual_keys.h"

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QObject>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Keeps every record it receives in arrival order, so tests can check both count and content.
struct RecordingSink : RawInputSink {
    void OnRawKeyboard(const RAWKEYBOARD& record) override { keys.push_back(record); }
    void OnRawMouse(const RAWMOUSE& record) override { mice.push_back(record); }
    std::vector<RAWKEYBOARD> keys;
    std::vector<RAWMOUSE> mice;
};

class RawInputFilterTest : public ::testing::Test {
protected:
    // Installing in SetUp means every test starts with the filter already watching the
    // application's events.
    void SetUp() override { m_filter.Install(); }

    void send(QObject* receiver, QEvent&& event) { QCoreApplication::sendEvent(receiver, &event); }

    // Declared before m_filter, which takes it by reference, so the sink is built first and
    // destroyed last.
    RecordingSink m_sink;
    RawInputFilter m_filter{m_sink};
    QWindow m_window;
};

TEST_F(RawInputFilterTest, KeyAtTheWindowBecomesOneRecord) {
    QObject widgetLike; // what Qt hands the event to after the window
    // Press to the window, the same press to a non-window object, then release to the window: the
    // second send adds no record, leaving two.
    send(&m_window, QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    send(&widgetLike, QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    send(&m_window, QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));

    ASSERT_EQ(m_sink.keys.size(), 2u);
    EXPECT_EQ(m_sink.keys[0].VKey, 'A');
    EXPECT_EQ(m_sink.keys[0].MakeCode, 0x1E);
    // The press maps to virtual key 'A', make code 0x1E and WM_KEYDOWN; the release maps to
    // WM_KEYUP with the break flag.
    EXPECT_EQ(m_sink.keys[0].Message, WM_KEYDOWN);
    EXPECT_EQ(m_sink.keys[1].Message, WM_KEYUP);
    EXPECT_EQ(m_sink.keys[1].Flags, RI_KEY_BREAK);
}

TEST_F(RawInputFilterTest, AutoRepeatRepeatsOnlyThePress) {
    // All three events are flagged auto-repeat; the repeated presses are kept and the repeated
    // release is dropped, leaving two presses.
    send(&m_window, QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QString(), true));
    send(&m_window, QKeyEvent(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QString(), true));
    send(&m_window, QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QString(), true));
    ASSERT_EQ(m_sink.keys.size(), 2u);
    EXPECT_EQ(m_sink.keys[1].Message, WM_KEYDOWN);
}

TEST_F(RawInputFilterTest, KeypadKeysKeepTheirOwnCodes) {
    // With the keypad modifier, Enter gets the E0 flag, Home stays without it, and 7 maps to the
    // numpad virtual key rather than the digit.
    send(&m_window, QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier));
    send(&m_window, QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::KeypadModifier)); // Num Lock off
    send(&m_window, QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier));
    ASSERT_EQ(m_sink.keys.size(), 3u);
    EXPECT_EQ(m_sink.keys[0].VKey, VK_RETURN);
    EXPECT_EQ(m_sink.keys[0].Flags, RI_KEY_E0);
    EXPECT_EQ(m_sink.keys[1].VKey, VK_HOME);
    EXPECT_EQ(m_sink.keys[1].Flags, 0);
    EXPECT_EQ(m_sink.keys[2].VKey, VK_NUMPAD7);
}

TEST_F(RawInputFilterTest, ButtonsAndWheelBecomeMouseRecords) {
    const QPointF at(5, 5);
    // Press, double click, release, wheel: the double click adds no record, so three records come
    // out and the second one is the release.
    send(&m_window,
         QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier));
    send(&m_window,
         QMouseEvent(QEvent::MouseButtonDblClick, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier));
    send(&m_window,
         QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier));
    send(&m_window, QWheelEvent(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                Qt::NoScrollPhase, false));
    ASSERT_EQ(m_sink.mice.size(), 3u);
    EXPECT_EQ(m_sink.mice[0].usButtonFlags, RI_MOUSE_RIGHT_BUTTON_DOWN);
    EXPECT_EQ(m_sink.mice[1].usButtonFlags, RI_MOUSE_RIGHT_BUTTON_UP);
    EXPECT_EQ(m_sink.mice[2].usButtonFlags, RI_MOUSE_WHEEL);
    // The wheel delta is stored in the unsigned usButtonData field and reads back as -120 only
    // when cast to a signed 16-bit value.
    EXPECT_EQ(static_cast<std::int16_t>(m_sink.mice[2].usButtonData), -120);
}

TEST_F(RawInputFilterTest, FilterNeverConsumesEvents) {
    // Counts the key presses that still reach the window after the filter has seen them.
    struct CountingWindow : QWindow {
        int keys = 0;
        bool event(QEvent* event) override {
            keys += event->type() == QEvent::KeyPress;
            return QWindow::event(event);
        }
    };
    CountingWindow window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    // Both the window and the sink see the single press.
    EXPECT_EQ(window.keys, 1);
    EXPECT_EQ(m_sink.keys.size(), 1u);
}

// Keys typed into the program's own message boxes and file dialogs, or into a popup of one,
// are answers to the program: no page sees them. Every other window's keys are raw input.
TEST_F(RawInputFilterTest, KeysOfThePromptsAreNobodysRawInput) {
    // Windows the predicate accepts have their keys withheld from the sink.
    m_filter.SkipWindows(&rawinput::IsPromptWindow);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        bool taken;
    };
    // Shown first so that the menu case has a visible message box as its parent.
    QMessageBox owner(QMessageBox::Question, QStringLiteral("TolvarnControlCenter"),
                      QStringLiteral("Apply?"));
    owner.show();
    // taken tells whether both the press and the release must reach the sink for that window.
    const Case cases[] = {
        {"message box",
         [] {
             return std::make_unique<QMessageBox>(QMessageBox::Warning,
                                                  QStringLiteral("TolvarnControlCenter"),
                                                  QStringLiteral("The file could not be saved."));
         },
         false},
        {"open dialog",
         [] { return std::make_unique<platform::OpenFileDialog>(nullptr, QString(), QString(), QString()); },
         false},
        {"popup of a message box", [&owner] { return std::make_unique<QMenu>(&owner); }, false},
        {"a page's dialog", [] { return std::make_unique<QDialog>(); }, true},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so each count covers only that window's two events.
        m_sink.keys.clear();
        const std::unique_ptr<QWidget> window = c.make();
        window->show();
        // A widget gets a native window only once it is shown, so each case shows its window
        // before sending.
        ASSERT_NE(window->windowHandle(), nullptr) << c.name;
        send(window->windowHandle(), QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        send(window->windowHandle(), QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        // A taken window yields the press and the release; a skipped window yields nothing.
        EXPECT_EQ(m_sink.keys.size(), c.taken ? 2u : 0u) << c.name;
        window->hide();
    }

    // A file dialog's name completer lists its names in a window of its own, without a parent:
    // the Enter that takes a name there is typed into the dialog too.
    platform::OpenFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.show();
    // The dialog's file name completer is found among its children; its popup is the window under
    // test.
    QCompleter* completer = dialog.findChild<QCompleter*>();
    ASSERT_NE(completer, nullptr);
    QAbstractItemView* names = completer->popup();
    names->show();
    // The popup must be a top-level window of its own, or the case would only test the dialog
    // again.
    ASSERT_TRUE(names->isWindow());
    ASSERT_NE(names->windowHandle(), nullptr);
    m_sink.keys.clear();
    send(names->windowHandle(), QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    send(names->windowHandle(), QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(m_sink.keys.empty());
    names->hide();

    // A window that only hands its focus to a widget of a page is the page's.
    QDialog page;
    page.show();
    QWidget floating;
    // The floating widget hands its focus to the page, so its keys count as the page's; only a
    // press is sent, hence one record.
    floating.setFocusProxy(&page);
    floating.show();
    ASSERT_NE(floating.windowHandle(), nullptr);
    m_sink.keys.clear();
    send(floating.windowHandle(), QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(m_sink.keys.size(), 1u);
}

} // namespace
