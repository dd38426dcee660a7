#pragma once

#include "platform/window_timers.h"

#include <QFileDialog>

class QProgressBar;

namespace platform {

// The program's Open dialog for data and firmware files: Qt's own file dialog, so that a
// progress strip can stand below its controls. The strip fills in ten steps, one every
// 100 ms from the dialog's first showing, and then stays full until the dialog closes; it
// tells the user that the dialog is alive and is tied to no work.
class OpenFileDialog final : public QFileDialog {
    Q_OBJECT
public:
    static constexpr UINT kStripTimerId = 0;
    static constexpr int kStripPeriodMs = 100;
    static constexpr int kStripStep = 10;
    static constexpr int kStripFull = 100;

    // start is a folder or a file, whose folder is shown and whose name is proposed; an
    // empty title leaves the dialog's own.
    OpenFileDialog(QWidget* parent, const QString& title, const QString& start, const QString& filter);

    const QProgressBar& ProgressStrip() const { return *m_strip; }
    bool StripRunning() const { return m_timers.IsRunning(kStripTimerId); }

    // The chosen file after a run; empty when the dialog was cancelled.
    static QString Choose(QWidget* parent, const QString& title, const QString& start, const QString& filter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Step();

    QProgressBar* m_strip;
    WindowTimers m_timers;
    bool m_started = false;
};

} // namespace platform
