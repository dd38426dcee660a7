/*
 * Drives QtPrompts through real modal boxes: a 5 ms QTimer on the user-interface thread keeps
 * checking QApplication::activeModalWidget() while message() or openFileName() blocks in the box's
 * own event loop. When a box is up, the timer reads it and presses a button so the call returns.
 * BoxAnswerer does this for plain message boxes and records their texts and thread. lookAtBox
 * hands a shown warning to a check before pressing OK. Worker tests check that a question asked
 * off the user-interface thread is shown on it, and that a cancelled worker stops waiting.
 */
#include "platform/hidapi_backend.h"
#include "platform/ui/open_file_dialog.h"
#include "platform/ui/qt_prompts.h"
#include "platform/worker.h"

#include <atomic>
#include <functional>
#include <thread>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers every message box that comes up by pressing the given button.
class BoxAnswerer {
public:
    // The timer belongs to this object, so it polls as long as the answerer is in scope, and it
    // fires from whatever event loop the user-interface thread is running, including the one a
    // modal box runs.
    explicit BoxAnswerer(QMessageBox::StandardButton button) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A tick with no modal box, or with a modal widget that is not a QMessageBox, does
            // nothing; polling goes on until one comes.
            if (box == nullptr)
                return;
            m_texts.append(box->text());
            // Becomes false for good once any box is seen on a thread other than the
            // application's; the worker test uses it to show that the question reached the
            // user-interface thread.
            m_threadOk = m_threadOk && box->thread() == QApplication::instance()->thread();
            // Clicking closes the box, so later ticks find nothing until another box comes.
            box->button(button)->click();
        });
        m_timer.start(5);
    }
    QStringList m_texts;
    bool m_threadOk = true;

private:
    QTimer m_timer;
};

TEST(QtPrompts, AskOnTheUserInterfaceThreadDirectly) {
    platform::QtPrompts prompts;
    BoxAnswerer answerer(QMessageBox::No);
    // Asked on the user-interface thread itself, message() runs the box there and returns the
    // answer of the button pressed: No here, because the answerer presses No.
    EXPECT_EQ(prompts.message(QStringLiteral("Apply?"), platform::PromptButtons::YesNo,
                              platform::PromptIcon::Question),
              platform::PromptAnswer::No);
    // Exactly one box was seen, with the text as given.
    EXPECT_EQ(answerer.m_texts, QStringList{QStringLiteral("Apply?")});
}

// The permission box of a program run from its build folder: the rule's lines stand one to a
// line in a fixed-width text that can be selected and copied whole, however wide they are; the
// words around them wrap. Its picture is kept for a person to look at.
TEST(QtPrompts, LinesToCopyStandOneToALineInAFixedWidthText) {
    // Reads the rule text straight from the source tree and keeps its non-empty lines that are not
    // '#' comments, the same filter that ruleLines() uses in the udev test.
    QFile rule(QStringLiteral(TOLVARN_SOURCE_DIR "/../resources/linux/70-tolvarn-control-center.rules"));
    ASSERT_TRUE(rule.open(QIODevice::ReadOnly));
    QStringList ruleLines;
    for (const QByteArray& line : rule.readAll().split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            ruleLines << QString::fromUtf8(line);
    }
    // A program run from its build folder gets the rule text itself in this message, so the box
    // has lines to show as copyable text.
    const QString text = QString::fromStdString(platform::hidPermissionMessage("/dev/hidraw3"));
    QList<QStringList> blocks;
    QStringList words;
    bool wrapped = false;
    bool selectable = true;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // The box is examined once: after the first look, blocks is no longer empty and later
        // ticks return at once.
        if (box == nullptr || !box->isVisible() || !blocks.isEmpty())
            return;
        for (QPlainTextEdit* edit : box->findChildren<QPlainTextEdit*>()) {
            // Each QPlainTextEdit becomes one block of lines; two are expected, the rule lines and
            // then the reload command.
            blocks.append(edit->toPlainText().split(QLatin1Char('\n')));
            wrapped = wrapped || edit->lineWrapMode() != QPlainTextEdit::NoWrap;
            selectable = selectable && edit->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard);
            // Every line whole in view, or the text scrolls sideways to it.
            const int widest = edit->document()->size().width();
            // A line fits when the viewport is at least as wide as the laid-out document;
            // otherwise a horizontal scroll range above zero must reach it.
            EXPECT_TRUE(edit->viewport()->width() >= widest || edit->horizontalScrollBar()->maximum() > 0);
        }
        // The surrounding words sit in QLabels and are joined below to check the device path and
        // the instructions.
        for (QLabel* label : box->findChildren<QLabel*>())
            words.append(label->text());
        const QString pictures = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
        QDir().mkpath(pictures);
        // The picture is saved for a person to look at; its save result is not checked here.
        box->grab().save(pictures + QStringLiteral("/permission_box_rule_lines.png"));
        // Pressing OK ends message(), which must then answer Ok.
        box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    watch.start(5);
    platform::QtPrompts prompts;
    EXPECT_EQ(prompts.message(text, platform::PromptButtons::Ok, platform::PromptIcon::Warning),
              platform::PromptAnswer::Ok);
    ASSERT_EQ(blocks.size(), 2);
    // The message carries each rule line indented by four spaces, as the udev test checks, yet the
    // block must equal the bare lines, so the box shows them without that indent.
    EXPECT_EQ(blocks[0], ruleLines);
    EXPECT_EQ(blocks[1],
              QStringList{QStringLiteral("sudo udevadm control --reload && sudo udevadm trigger")});
    // NoWrap on every edit keeps each long rule line on a single line.
    EXPECT_FALSE(wrapped);
    EXPECT_TRUE(selectable);
    const QString said = words.join(QLatin1Char(' '));
    EXPECT_TRUE(said.contains(QStringLiteral("/dev/hidraw3"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("save these lines as"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("plug it in again."))) << said.toStdString();
}

// Shows text as a warning and hands the box to look, on screen, before OK closes it.
void lookAtBox(const QString& text, const std::function<void(QWidget& box)>& look) {
    // looked makes the check run only once, even though the timer keeps ticking until the box is
    // gone.
    bool looked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || !box->isVisible() || looked)
            return;
        looked = true;
        // look runs while the box is visible and laid out, so its geometry and scroll bars are the
        // ones a user would see.
        look(*box);
        box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    watch.start(5);
    platform::QtPrompts prompts;
    EXPECT_EQ(prompts.message(text, platform::PromptButtons::Ok, platform::PromptIcon::Warning),
              platform::PromptAnswer::Ok);
    // Fails the calling test if no box was ever seen.
    EXPECT_TRUE(looked);
}

// Lines to copy are shown whole, with no scroll bar, where the screen holds them; lines wider
// or more than the screen holds scroll that way, and the box stays on the screen.
TEST(QtPrompts, LinesToCopyScrollOnlyWhereTheScreenCannotHoldThem) {
    // The available geometry leaves out panels and docks, so the limits below are the space a box
    // can really use.
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    const QFontMetrics fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Columns and rows the screen holds in the system fixed font: an available area of 1920 by
    // 1040 with an 8-pixel 'x' and 16-pixel lines gives 240 columns and 65 rows.
    const int screenColumns = screen.width() / fixed.horizontalAdvance(QLatin1Char('x'));
    const int screenRows = screen.height() / fixed.lineSpacing();
    const auto indented = [](const QString& line, int count) {
        QString lines;
        for (int i = 0; i < count; ++i)
            lines += QStringLiteral("    ") + line + QLatin1Char('\n');
        return lines;
    };
    // Each case gives the text to show, whether horizontal and vertical scrolling are expected,
    // and an optional screenshot name.
    const struct {
        const char* name;
        QString text;
        bool sideways;
        bool downwards;
        const char* picture;
    } cases[] = {
        {"the permission box", QString::fromStdString(platform::hidPermissionMessage("/dev/hidraw3")), false,
         false, "permission_box_fits.png"},
        {"lines of half the screen",
         QStringLiteral("Copy:\n\n") + indented(QString(screenColumns / 2, QLatin1Char('h')), 5), false,
         false, nullptr},
        {"lines wider than the screen",
         QStringLiteral("Copy:\n\n") + indented(QString(screenColumns * 2, QLatin1Char('w')), 5), true, false,
         nullptr},
        {"more lines than the screen holds",
         QStringLiteral("Copy:\n\n") + indented(QStringLiteral("tall"), screenRows), false, true,
         "fixed_lines_scroll_down.png"},
    };
    // With 240 columns, the half case makes five lines of 120 'h' and the wide case five lines of
    // 480 'w', each after four spaces of indent; the tall case gives as many lines as the screen
    // has rows, which the test expects not to fit beside the box's words.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lookAtBox(c.text, [&](QWidget& box) {
            const QList<QPlainTextEdit*> edits = box.findChildren<QPlainTextEdit*>();
            ASSERT_FALSE(edits.isEmpty());
            for (QPlainTextEdit* edit : edits) {
                const int widest =
                    static_cast<int>(edit->document()->documentLayout()->documentSize().width());
                // Scroll bars must show exactly when the case expects them, no more and no less.
                EXPECT_EQ(edit->horizontalScrollBar()->isVisible(), c.sideways);
                EXPECT_EQ(edit->verticalScrollBar()->isVisible(), c.downwards);
                // Every line whole in view, or the text scrolls to it.
                EXPECT_EQ(edit->viewport()->width() >= widest, !c.sideways)
                    << edit->viewport()->width() << " for " << widest;
                // A scroll range of zero means nothing is hidden in that direction; the range must
                // be above zero exactly in the scrolling cases.
                EXPECT_EQ(edit->verticalScrollBar()->maximum() == 0, !c.downwards);
                EXPECT_EQ(edit->horizontalScrollBar()->maximum() == 0, !c.sideways);
            }
            // However much text there is, the box's frame must fit inside the screen's available
            // width and height.
            EXPECT_LE(box.frameGeometry().width(), screen.width());
            EXPECT_LE(box.frameGeometry().height(), screen.height());
            if (c.picture != nullptr) {
                const QString pictures = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
                QDir().mkpath(pictures);
                box.grab().save(pictures + QLatin1Char('/') + QLatin1String(c.picture));
            }
        });
    }
}

TEST(QtPrompts, AWorkerWaitsWhileTheUserInterfaceThreadAsks) {
    platform::QtPrompts prompts;
    BoxAnswerer answerer(QMessageBox::Yes);
    // done is atomic because the worker writes it while the main thread polls it.
    std::atomic<bool> done{false};
    platform::PromptAnswer answer = platform::PromptAnswer::Cancel;
    // message() is called here from a plain std::thread, off the user-interface thread.
    std::thread worker([&] {
        answer = prompts.message(QStringLiteral("<b>From a device</b>"), platform::PromptButtons::YesNoCancel,
                                 platform::PromptIcon::Question);
        done = true;
    });
    // QTRY_VERIFY_WITH_TIMEOUT processes events while it waits, which lets the question reach the
    // user-interface thread and lets the answerer's timer press Yes.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
    // answer is a plain variable; join() orders the worker's write before the read below.
    worker.join();
    EXPECT_EQ(answer, platform::PromptAnswer::Yes);
    // The box was built on the application's thread, not on the worker's.
    EXPECT_TRUE(answerer.m_threadOk);
    // The text reaches the box as given, markup included.
    EXPECT_EQ(answerer.m_texts, QStringList{QStringLiteral("<b>From a device</b>")});
}

// A window that goes away cancels and joins its worker on the user-interface thread; a
// worker waiting there for an answer must not hold that up, and its question is dropped.
TEST(QtPrompts, ACancelledWorkerStopsWaitingForItsAnswer) {
    platform::QtPrompts prompts;
    // guard is handed to start() and, through isRunning(), shows at the end that no worker is left
    // running.
    platform::WorkerGuard guard;
    QObject receiver;
    std::atomic<bool> asking{false};
    // answer starts at Yes, so a Cancel can only come from message() giving up.
    std::atomic<platform::PromptAnswer> answer{platform::PromptAnswer::Yes};
    {
        // The worker lives only in this block, so its destructor runs at the closing brace while
        // the question is still unanswered.
        platform::Worker worker(&receiver);
        ASSERT_TRUE(worker.start(guard, [&](platform::Worker&) {
            asking = true;
            answer = prompts.message(QStringLiteral("Update Failed!"), platform::PromptButtons::OkCancel,
                                     platform::PromptIcon::Error);
        }));
        // This loop spins without processing events, so no box can come up on this thread before
        // the worker is destroyed.
        while (!asking.load())
            QThread::msleep(1);
        // The destructor cancels and joins without letting the question through.
    }
    // A wait that was cancelled answers Cancel.
    EXPECT_EQ(answer.load(), platform::PromptAnswer::Cancel);
    // The question, still queued, comes to nothing.
    QCoreApplication::processEvents();
    // After events are processed once, no modal box is up.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(guard.isRunning());
}

// The strip under the Open dialog's controls fills in ten equal steps and then stays full
// while the dialog stays open.
TEST(OpenFileDialog, TheStripFillsInTenStepsAndStaysFull) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    platform::OpenFileDialog dialog(nullptr, {}, folder.path(),
                                    QStringLiteral("Safety Update Files(suf) (*.suf)"));
    // A fixed size makes the layout checks and the screenshot below the same from run to run.
    dialog.resize(640, 420);
    const QProgressBar& strip = dialog.ProgressStrip();
    QList<int> steps;
    // Records every value the strip takes, to compare with the ten expected steps.
    QObject::connect(&strip, &QProgressBar::valueChanged, [&steps](int value) { steps.append(value); });
    EXPECT_EQ(strip.value(), 0);
    // Before show() the strip is empty and idle, so it is show() that starts it.
    EXPECT_FALSE(dialog.StripRunning());
    dialog.show();
    // Waits up to ten seconds, processing events, until the strip stops.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.StripRunning(), 10000);
    EXPECT_EQ(steps, QList<int>({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    // Below everything else the dialog shows, across its width.
    EXPECT_TRUE(strip.isVisible());
    // Every visible child placed directly on the dialog, other than the strip and a size grip,
    // must end at or above the strip's top edge.
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        // The size grip keeps to the corner, over everything.
        if (control != &strip && control->isVisible() && control->parentWidget() == &dialog &&
            qobject_cast<const QSizeGrip*>(control) == nullptr) {
            EXPECT_LE(control->geometry().bottom(), strip.geometry().top())
                << control->metaObject()->className();
        }
    }
    // The strip spans more than half of the dialog's width.
    EXPECT_GT(strip.width(), dialog.width() / 2);
    // Hiding the dialog and showing it again must not restart the fill: the strip stays at 100 and
    // is not running.
    dialog.hide();
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.value(), 100);
    EXPECT_FALSE(dialog.StripRunning());
    const QString shots = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    EXPECT_TRUE(dialog.grab().save(QDir(shots).filePath(QStringLiteral("open_dialog_strip.png"))));
}

// Every Open the program asks for goes through that dialog and returns the file chosen in it.
TEST(QtPrompts, OpenAsksInTheDialogWithTheStrip) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An empty file is enough, because only its path is compared.
    const QString file = QDir(folder.path()).filePath(QStringLiteral("keys.QXN"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    bool sawStrip = false;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        // Only an OpenFileDialog counts, which shows that openFileName() asks through it.
        auto* dialog = qobject_cast<platform::OpenFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        // This is read while the dialog is up, so the strip must be visible in the dialog that
        // openFileName() shows.
        sawStrip = dialog->ProgressStrip().isVisible();
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();
    });
    chooser.start(5);
    platform::QtPrompts prompts;
    // The returned path equals the one selected before accepting.
    EXPECT_EQ(prompts.openFileName({}, folder.path(), QStringLiteral("Data (*.QXN)")), file);
    EXPECT_TRUE(sawStrip);
}

TEST(QtPrompts, OpenOnlyWebAddresses) {
    // Only http and https addresses with something after the scheme pass; file and script schemes,
    // a scheme with nothing after it, and a plain path are all refused.
    EXPECT_TRUE(platform::isWebAddress(QStringLiteral("https://example.com/help/index.html")));
    EXPECT_TRUE(platform::isWebAddress(QStringLiteral("http://example.com")));
    EXPECT_FALSE(platform::isWebAddress(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(platform::isWebAddress(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(platform::isWebAddress(QStringLiteral("https://")));
    EXPECT_FALSE(platform::isWebAddress(QStringLiteral("/home/user/TolvarnControlCenterUpdate.exe")));
    platform::QtPrompts prompts;
    // openUrl refuses a file address and returns false.
    EXPECT_FALSE(prompts.openUrl(QStringLiteral("file:///tmp")));
}

} // namespace
