/*
 * Implements the dialog base. Create runs OnInitDialog once, DoModal runs a nested event loop that
 * EndDialog leaves, and DestroyWindow stops the timers and runs OnDestroy. Enter, Escape, accept
 * and reject all go through the command table as IDOK or IDCANCEL, and the default handlers for
 * those ids call EndDialog.
 */
#include "platform/ui/command_dialog.h"

#include "platform/command_ids.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace platform {

// Every timer id is routed to OnTimer. The two table entries are the defaults that a subclass
// replaces to keep the dialog open.
CommandDialog::CommandDialog(QWidget* parent)
    : QDialog(parent), m_timers(this, [this](UINT id) { OnTimer(id); }) {
    m_commands.on(IDOK, [this](UINT) { OnOK(); });
    m_commands.on(IDCANCEL, [this](UINT) { OnCancel(); });
}

// Deleting the dialog while DoModal waits ends that loop. DoModal then sees, through its QPointer,
// that the dialog is gone.
CommandDialog::~CommandDialog() {
    m_timers.KillAll();
    if (m_loop != nullptr)
        m_loop->exit(m_result);
}

bool CommandDialog::Create(UINT templateId, QWidget* parent) {
    // A second Create does nothing and still reports success, so OnInitDialog never runs twice.
    if (m_created)
        return true;
    // setParent alone resets the window flags, so the current ones are passed back.
    if (parent != parentWidget())
        setParent(parent, windowFlags());
    m_templateId = templateId;
    m_created = true;
    OnInitDialog();
    return true;
}

int CommandDialog::DoModal() {
    if (!m_created)
        Create(m_templateId, parentWidget());
    // A dialog ended before DoModal, for example from OnInitDialog, returns its result without
    // being shown.
    if (m_ended)
        return m_result;
    if (parentWidget() != nullptr)
        setWindowModality(Qt::WindowModal);
    show();
    QEventLoop loop;
    m_loop = &loop;
    QPointer<CommandDialog> alive(this);
    loop.exec(QEventLoop::DialogExec);
    // The dialog was deleted during the loop. No member may be touched now, so the fixed IDCANCEL
    // is returned.
    if (!alive)
        return static_cast<int>(IDCANCEL);
    m_loop = nullptr;
    DestroyWindow();
    return m_result;
}

QRect CommandDialog::CentredOnWorkArea(QSize size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Example: a 1920x1040 area at the origin and a 400x300 window give x = 960 - 200 = 760 and y
    // = 520 - 150 = 370. Without a primary screen, the area is taken as 1024 by 768 at the origin.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // One past the last pixel, as the window system gives the edges.
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    return {right / 2 - size.width() / 2, bottom / 2 - size.height() / 2, size.width(), size.height()};
}

// Without a running loop, this only records the result and hides the dialog; a later DoModal then
// returns that result at once.
void CommandDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    hide();
    if (m_loop != nullptr)
        m_loop->exit(result);
}

void CommandDialog::DestroyWindow() {
    if (m_destroyed)
        return;
    // Set before OnDestroy runs, so a DestroyWindow reached from inside OnDestroy returns at once.
    m_destroyed = true;
    m_timers.KillAll();
    OnDestroy();
    hide();
}

void CommandDialog::BindButton(QAbstractButton* button, UINT id) {
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
}

void CommandDialog::done(int result) {
    EndDialog(result);
}

void CommandDialog::accept() {
    OnCommand(IDOK);
}

void CommandDialog::reject() {
    OnCommand(IDCANCEL);
}

void CommandDialog::OnTimer(UINT) {}

void CommandDialog::keyPressEvent(QKeyEvent* event) {
    // Only plain or keypad-only presses count, so Ctrl+Enter and the like fall through to the base
    // handling.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnCommand(IDOK);
            return;
        case Qt::Key_Escape:
            OnCommand(IDCANCEL);
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

void CommandDialog::mousePressEvent(QMouseEvent* event) {
    // Only dialogs that opted in with SetDragMoves move this way; others keep QDialog's mouse
    // handling.
    if (m_dragMoves && event->button() == Qt::LeftButton) {
        // The window system moves the window where it can (Wayland needs this).
        if (windowHandle() != nullptr && windowHandle()->startSystemMove())
            return;
        m_dragging = true;
        // When the window system won't move the window, the offset from the frame's corner keeps
        // the grabbed point under the cursor while mouseMoveEvent moves it.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CommandDialog::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CommandDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void CommandDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Minimising hides by the window system's hand; such a window keeps its resources.
    if (!isWindow() || event->spontaneous())
        return;
    // The hidden state is checked again when the call runs, since the window may have been shown
    // again by then; destroy runs only while a native window exists.
    PostCall(this, [this] {
        if (isHidden() && testAttribute(Qt::WA_WState_Created))
            destroy(true, true);
    });
}

} // namespace platform
