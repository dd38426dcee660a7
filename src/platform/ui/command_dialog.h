#pragma once

#include "platform/command_ids.h"
#include "platform/commands.h"
#include "platform/window_timers.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QAbstractButton;
class QEventLoop;

namespace platform {

// The base of the program's dialogs. The object is built first and its window second
// (Create), so that whoever keeps a pointer to it can store it in between; commands reach
// the dialog by id through its table; timers go by the program's fixed timer ids.
//
// Enter and Escape send IDOK and IDCANCEL to the table, as closing the window sends
// IDCANCEL; by default both end the dialog, and a dialog changes that in its table.
class CommandDialog : public QDialog, public CommandReceiver {
    Q_OBJECT
public:
    explicit CommandDialog(QWidget* parent = nullptr);
    ~CommandDialog() override;

    // Builds the window's contents and runs OnInitDialog once; true when it has run.
    bool Create(UINT templateId, QWidget* parent);
    bool IsCreated() const { return m_created; }
    UINT TemplateId() const { return m_templateId; }

    // Creates the dialog if needed, shows it and runs its own loop until EndDialog.
    // Hiding the dialog does not end the loop. Returns the result given to EndDialog.
    int DoModal();
    void EndDialog(int result);
    bool IsEnded() const { return m_ended; }
    int Result() const { return m_result; }

    // Ends the window's life: OnDestroy runs once, the window is hidden.
    void DestroyWindow();

    bool SetTimer(UINT id, int periodMs) { return m_timers.SetTimer(id, periodMs); }
    void KillTimer(UINT id) { m_timers.KillTimer(id); }
    const WindowTimers& Timers() const { return m_timers; }

    // Clicking the button sends id to this dialog's table.
    void BindButton(QAbstractButton* button, UINT id);

    // A borderless window is moved by dragging it anywhere.
    void SetDragMoves(bool enabled) { m_dragMoves = enabled; }

    // Where a window of this size stands in the middle of the work area (the primary screen
    // less panels and docks): centred on half the area's right and bottom edges.
    static QRect CentredOnWorkArea(QSize size);

    void done(int result) override;
    void accept() override;
    void reject() override;

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnTimer(UINT id);
    virtual void OnDestroy() {}
    void OnOK() { EndDialog(static_cast<int>(IDOK)); }
    void OnCancel() { EndDialog(static_cast<int>(IDCANCEL)); }

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A window hidden (sent to the tray, or a page another replaced) gives back what the
    // window system keeps for it, its native window and the image it is drawn into; showing
    // it makes them again.
    void hideEvent(QHideEvent* event) override;

private:
    WindowTimers m_timers;
    QEventLoop* m_loop = nullptr;
    UINT m_templateId = 0;
    int m_result = 0;
    bool m_created = false;
    bool m_ended = false;
    bool m_destroyed = false;
    bool m_dragMoves = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

} // namespace platform
