#include "platform/ui/qt_prompts.h"

#include "platform/ui/open_file_dialog.h"
#include "platform/worker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace platform {
namespace {

const QString kCaption = QStringLiteral("TolvarnControlCenter");
// How often a waiting worker looks whether it has been cancelled.
constexpr int kCancelPollMs = 20;

// Runs ask on the user-interface thread and returns its result. A worker waits for the
// answer only while it is not cancelled: its owner cancels it before joining it on the
// user-interface thread, which then cannot ask; the question is dropped instead.
template <typename Result>
Result onUiThread(std::function<Result()> ask, Result whenNoUi) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || qobject_cast<QApplication*>(application) == nullptr)
        return whenNoUi;
    if (QThread::currentThread() == application->thread())
        return ask();

    struct Pending {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        bool abandoned = false;
        Result result;
    };
    auto pending = std::make_shared<Pending>();
    pending->result = whenNoUi;
    QMetaObject::invokeMethod(
        application,
        [pending, ask = std::move(ask)] {
            {
                const std::lock_guard lock(pending->mutex);
                if (pending->abandoned)
                    return;
            }
            Result result = ask();
            const std::lock_guard lock(pending->mutex);
            pending->result = std::move(result);
            pending->done = true;
            pending->answered.notify_all();
        },
        Qt::QueuedConnection);

    const Worker* worker = Worker::current();
    std::unique_lock lock(pending->mutex);
    while (!pending->done) {
        if (worker != nullptr && worker->cancelled()) {
            pending->abandoned = true;
            return whenNoUi;
        }
        pending->answered.wait_for(lock, std::chrono::milliseconds(kCancelPollMs));
    }
    return pending->result;
}

QMessageBox::StandardButtons standardButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::None:
        return QMessageBox::NoIcon;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

PromptAnswer answerOf(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        return PromptAnswer::Cancel;
    }
}

// What a box closed without a choice answers.
PromptAnswer dismissed(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoDefaultNo:
        return PromptAnswer::No;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
        return PromptAnswer::Cancel;
    }
    return PromptAnswer::Cancel;
}

const QString kFixedIndent = QStringLiteral("    ");

std::optional<QStyle::StandardPixmap> styleIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::None:
        return std::nullopt;
    case PromptIcon::Information:
        return QStyle::SP_MessageBoxInformation;
    case PromptIcon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case PromptIcon::Error:
        return QStyle::SP_MessageBoxCritical;
    case PromptIcon::Question:
        return QStyle::SP_MessageBoxQuestion;
    }
    return std::nullopt;
}

// A run of a message's lines: words to wrap, or lines to show as they stand.
struct TextRun {
    bool fixed = false;
    QStringList lines;
};

std::vector<TextRun> runsOf(const QString& text) {
    std::vector<TextRun> runs;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const bool fixed = line.startsWith(kFixedIndent);
        if (runs.empty() || runs.back().fixed != fixed)
            runs.push_back({fixed, {}});
        runs.back().lines.append(fixed ? line.mid(kFixedIndent.size()) : line);
    }
    return runs;
}

// Scroll bars measured while the text is hidden take its last line for one out of view, and
// once both are shown each keeps the other: they are measured again on screen, from none.
class LinesEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void showEvent(QShowEvent* event) override {
        QPlainTextEdit::showEvent(event);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QResizeEvent same(size(), size());
        resizeEvent(&same);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
};

// Lines as they stand, one to a line in a fixed-width face, to be selected and copied whole.
// The text is as large as its lines where room (the most the screen leaves it) allows; only
// where it does not, it scrolls.
QPlainTextEdit* fixedLines(const QStringList& lines, const QSize& room, QWidget* parent) {
    auto* edit = new LinesEdit(lines.join(QLatin1Char('\n')), parent);
    edit->setReadOnly(true);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Measured on the laid-out text as the text's own scroll bars measure it: the font's
    // rounded line spacing falls short of the lines' height.
    const QTextDocument* document = edit->document();
    const QAbstractTextDocumentLayout* laidOut = document->documentLayout();
    int textHeight = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        textHeight += static_cast<int>(laidOut->blockBoundingRect(block).height());
    const int margin = static_cast<int>(std::ceil(document->documentMargin()));
    const int wide = static_cast<int>(std::ceil(laidOut->documentSize().width())) + margin + 1;
    const int high = textHeight + margin + 1;
    const int frames = 2 * edit->frameWidth();
    const int bar = edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
    // Each scroll bar takes room from the other way.
    bool downwards = high + frames > room.height();
    const bool sideways = wide + frames + (downwards ? bar : 0) > room.width();
    downwards = downwards || high + frames + (sideways ? bar : 0) > room.height();
    const int width = std::min(wide + frames + (downwards ? bar : 0), room.width());
    const int height = std::min(high + frames + (sideways ? bar : 0), room.height());
    edit->setMinimumWidth(width);
    edit->setFixedHeight(height);
    return edit;
}

// The most a fixed-width text may take in a box on its screen: the screen less the box's
// margins, the icon's column and the frame of its window; in height, half the screen, for
// the words and buttons around it.
QSize fixedLinesRoom(const QDialog& dialog, const QGridLayout& layout) {
    const QScreen* screen = dialog.screen();
    if (screen == nullptr)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QRect available = screen->availableGeometry();
    const QStyle* style = dialog.style();
    const QMargins margins = layout.contentsMargins();
    const int icon = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
    const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &dialog);
    const int chrome =
        margins.left() + margins.right() + icon + std::max(layout.horizontalSpacing(), 0) + frame;
    return {std::max(available.width() - chrome, 1), std::max(available.height() / 2, 1)};
}

// A message with lines that are to be copied as they stand (a file's lines, commands).
PromptAnswer askWithFixedLines(const QString& text, PromptButtons buttons, PromptIcon icon) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(kCaption);
    auto* layout = new QGridLayout(&dialog);
    if (const std::optional<QStyle::StandardPixmap> standard = styleIcon(icon)) {
        QStyle* style = dialog.style();
        const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
        auto* shown = new QLabel(&dialog);
        shown->setPixmap(style->standardIcon(*standard, nullptr, &dialog).pixmap(size, size));
        layout->addWidget(shown, 0, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    layout->addLayout(column, 0, 1);
    const std::vector<TextRun> runs = runsOf(text);
    // The texts of lines share the height they may take.
    const QSize room = fixedLinesRoom(dialog, *layout);
    const auto texts = std::count_if(runs.begin(), runs.end(), [](const TextRun& run) { return run.fixed; });
    const QSize eachRoom(room.width(),
                         std::max(room.height() / static_cast<int>(std::max<std::ptrdiff_t>(texts, 1)), 1));
    for (const TextRun& run : runs) {
        if (run.fixed) {
            column->addWidget(fixedLines(run.lines, eachRoom, &dialog));
            continue;
        }
        const QString words = run.lines.join(QLatin1Char('\n')).trimmed();
        if (words.isEmpty())
            continue;
        auto* label = new QLabel(words, &dialog);
        // Texts may come from a device or a file: never read them as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
    }
    // The standard buttons of a message box and of a button box have the same values.
    auto* answers =
        new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(standardButtons(buttons))), &dialog);
    if (buttons == PromptButtons::YesNoDefaultNo)
        answers->button(QDialogButtonBox::No)->setDefault(true);
    QObject::connect(
        answers, &QDialogButtonBox::clicked, &dialog,
        [&dialog, answers](QAbstractButton* button) { dialog.done(answers->standardButton(button)); });
    layout->addWidget(answers, 1, 0, 1, 2);
    const int button = dialog.exec();
    return button == 0 ? dismissed(buttons) : answerOf(button);
}

} // namespace

bool isWebAddress(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

PromptAnswer QtPrompts::message(const QString& text, PromptButtons buttons, PromptIcon icon) {
    // The question is copied: a cancelled worker stops waiting while it may still be open.
    return onUiThread<PromptAnswer>(
        [text, buttons, icon] {
            if (text.contains(QLatin1Char('\n') + kFixedIndent) || text.startsWith(kFixedIndent))
                return askWithFixedLines(text, buttons, icon);
            QMessageBox box(boxIcon(icon), kCaption, text, standardButtons(buttons),
                            QApplication::activeWindow());
            // Texts may come from a device or a file: never read them as markup.
            box.setTextFormat(Qt::PlainText);
            if (buttons == PromptButtons::YesNoDefaultNo)
                box.setDefaultButton(QMessageBox::No);
            const int button = box.exec();
            return button == 0 ? dismissed(buttons) : answerOf(button);
        },
        dismissed(buttons));
}

QString QtPrompts::openFileName(const QString& title, const QString& folder, const QString& filter) {
    return onUiThread<QString>(
        [title, folder, filter] {
            return OpenFileDialog::Choose(QApplication::activeWindow(), title, folder, filter);
        },
        {});
}

QString QtPrompts::saveFileName(const QString& title, const QString& suggestedPath, const QString& filter) {
    return onUiThread<QString>(
        [title, suggestedPath, filter] {
            return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedPath, filter);
        },
        {});
}

bool QtPrompts::openUrl(const QString& url) {
    if (!isWebAddress(url))
        return false;
    return onUiThread<bool>([url] { return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)); }, false);
}

} // namespace platform
