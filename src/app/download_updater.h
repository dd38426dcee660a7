#pragma once

#include "controls/precise_time.h"
#include "platform/ui/command_dialog.h"
#include "platform/worker.h"

#include <atomic>

#include <QImage>
#include <QString>

class CGdipButton;
class CStaticCounter;
class CTextProgressCtrl;

// The small borderless dialog that downloads the program's updater into the data folder
// while it shows the elapsed time. It starts by itself, ends with IDOK once the file is
// complete, and on failure says so and stays open, with a Cancel button, until the user
// ends it (IDCANCEL).
// The updater is a Windows program: it is only stored, never run.
class CDownloadUpdater : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 381;
    static constexpr UINT IDC_UPDATER_START = 3;
    static constexpr UINT IDC_UPDATER_STOP = 4;
    static constexpr UINT TIMER_ELAPSED = 101;
    static constexpr int kElapsedPeriodMs = 100;
    static constexpr UINT kBackgroundPng = 845;
    static constexpr UINT kServerFailureString = 234;
    static constexpr UINT kCancelFacePng = 528;
    // Size of the dialog when its background image is missing.
    static constexpr int kWidth = 566;
    static constexpr int kHeight = 171;

    explicit CDownloadUpdater(QWidget* parent = nullptr);
    // Stops a running download and waits for it.
    ~CDownloadUpdater() override;

    bool OnCommand(UINT id) override;

    // Where the updater is stored; set when the download starts.
    const QString& LocalPath() const { return m_strLocalPath; }
    bool IsDownloading() const { return m_worker.running() || m_bWaitingForWorker; }
    CStaticCounter* Counter() const { return m_counter; }
    CTextProgressCtrl* Progress() const { return m_progress; }
    // Shown once a download has failed: the borderless dialog has no other way to close.
    CGdipButton* CancelButton() const { return m_cancelButton; }

protected:
    bool OnInitDialog() override;
    void OnTimer(UINT id) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnStart();
    void OnStop();
    void OnOK();
    void OnCancel();
    void OnDownloadDone(bool ok, const QString& error);
    void ShowElapsed();

    CTextProgressCtrl* m_progress;
    CStaticCounter* m_counter;
    CGdipButton* m_cancelButton;
    QString m_strFolder;
    QString m_strLocalPath;
    QImage m_background;
    CPreciseTime m_tStart;
    CPreciseTimeSpan m_tsElapsed;
    bool m_bSucceeded = false;
    bool m_bCancelRequested = false;
    // From the start until the worker's result has been handled here.
    bool m_bWaitingForWorker = false;
    std::atomic<bool> m_cancel{false};
    platform::Worker m_worker{this};
};
