#include "app/download_updater.h"

#include "app/program_update.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/static_counter.h"
#include "controls/ui/text_progress_ctrl.h"
#include "platform/commands.h"
#include "platform/data_folder.h"
#include "platform/downloader.h"
#include "platform/language.h"
#include "platform/prompts.h"
#include "platform/resource_images.h"
#include "platform/string_table.h"

#include <chrono>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QScopeGuard>

namespace {

// The largest updater the program takes: a body that goes on past it is no updater.
constexpr qint64 kUpdaterSizeCap = qint64(128) << 20;

// One updater download at a time in the whole program.
platform::WorkerGuard g_DownloadUpdaterThread;

} // namespace

CDownloadUpdater::CDownloadUpdater(QWidget* parent)
    : CommandDialog(parent), m_progress(new CTextProgressCtrl(this)), m_counter(new CStaticCounter(this)),
      m_cancelButton(new CGdipButton(this)) {
    setObjectName(QStringLiteral("DownloadUpdater"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("TolvarnControlCenter"));
    SetDragMoves(true);
    m_progress->setObjectName(QStringLiteral("progress"));
    // Shown, but nothing moves it: the transfer's length is not known in advance.
    m_progress->SetRange(0, 100);
    m_progress->SetPos(0);
    m_counter->setObjectName(QStringLiteral("counter"));
    // A plain static: clicks go through to the dialog (which moves by dragging) instead
    // of stepping the counter's value over the elapsed time.
    m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tStart = CPreciseTime(0);
    m_cancelButton->setObjectName(QStringLiteral("cancel"));
    m_cancelButton->SetDlgCtrlID(IDCANCEL);
    ButtonLook look;
    look.imageId = kCancelFacePng;
    m_cancelButton->SetLook(look);
    m_cancelButton->hide();
    BindButton(m_cancelButton, IDCANCEL);
}

CDownloadUpdater::~CDownloadUpdater() {
    m_cancel.store(true);
    m_worker.join();
}

bool CDownloadUpdater::OnCommand(UINT id) {
    switch (id) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    case IDC_UPDATER_START:
        OnStart();
        return true;
    case IDC_UPDATER_STOP:
        OnStop();
        return true;
    default:
        return CommandDialog::OnCommand(id);
    }
}

bool CDownloadUpdater::OnInitDialog() {
    // The counter's metrics are fixed at its first paint.
    m_counter->SetShowBottomStrip(false);
    m_background = platform::loadPngResource(kBackgroundPng);
    const QSize size = m_background.isNull() ? QSize(kWidth, kHeight) : m_background.size();
    setGeometry(CentredOnWorkArea(size));
    m_progress->setGeometry(15, 108, 536, 28);
    m_counter->setGeometry(15, 74, 198, 32);
    // Right-aligned with the progress bar, level with the counter.
    m_cancelButton->setGeometry(484, 78, 67, 23);
    m_cancelButton->SetBackground(m_background);
    platform::PostCommand(this, IDC_UPDATER_START);
    return true;
}

void CDownloadUpdater::OnStart() {
    // The wait cursor for the length of the handler, whichever way it ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (IsDownloading() || g_DownloadUpdaterThread.isRunning()) {
        platform::prompts().message(QStringLiteral("이미 실행중입니다."));
        return;
    }
    m_strFolder = platform::documentsDataFolder();
    const QString url = UpdaterUrl();
    m_strLocalPath = UpdaterLocalPath(m_strFolder);
    m_bSucceeded = false;
    m_bCancelRequested = false;
    m_cancel.store(false);
    m_cancelButton->hide();

    const QString problem = UpdaterUrlProblem(url);
    const bool started = m_worker.start(
        g_DownloadUpdaterThread, [this, url, path = m_strLocalPath, problem](platform::Worker& worker) {
            // A file from an earlier download goes first, whatever happens to this one.
            QFile::remove(path);
            platform::DownloadResult result = platform::DownloadResult::failed(problem);
            if (problem.isEmpty()) {
                platform::CCallback callback(std::chrono::seconds(60));
                result = platform::downloadToFile(url, path, kUpdaterSizeCap, callback, {}, &m_cancel);
            }
            worker.finish([this, result] { OnDownloadDone(result.ok(), result.message()); });
        });
    if (!started) {
        platform::prompts().message(QStringLiteral("이미 실행중입니다."));
        return;
    }
    m_bWaitingForWorker = true;
    m_tStart.SetToNow();
    SetTimer(TIMER_ELAPSED, kElapsedPeriodMs);
}

void CDownloadUpdater::OnDownloadDone(bool ok, const QString& error) {
    m_bWaitingForWorker = false;
    m_worker.join();
    if (m_bCancelRequested) {
        KillTimer(TIMER_ELAPSED);
        EndDialog(static_cast<int>(IDCANCEL));
        return;
    }
    if (ok) {
        m_bSucceeded = true;
        ShowElapsed();
        platform::PostCommand(this, IDOK);
        return;
    }
    // The server text in the user's own language, then what went wrong; the dialog stays
    // open with its counter running until the user ends it.
    m_cancelButton->show();
    QString text = platform::loadString(kServerFailureString, platform::userDefaultLangId());
    if (!error.isEmpty())
        text += QStringLiteral("\n\n") + error;
    platform::prompts().message(text, platform::PromptButtons::Ok, platform::PromptIcon::Warning);
}

void CDownloadUpdater::OnTimer(UINT id) {
    if (id == TIMER_ELAPSED)
        ShowElapsed();
    CommandDialog::OnTimer(id);
}

void CDownloadUpdater::ShowElapsed() {
    CPreciseTime now;
    now.SetToNow();
    m_tsElapsed += now - m_tStart;
    m_tStart = now;
    m_counter->SetText(m_tsElapsed.Format());
    m_counter->repaint();
}

void CDownloadUpdater::OnStop() {
    // Only the display stops; the download goes on.
    KillTimer(TIMER_ELAPSED);
    m_tsElapsed.SetToZero();
    m_counter->SetText(m_tsElapsed.Format());
    m_counter->repaint();
}

void CDownloadUpdater::OnOK() {
    // The dialog outlives its worker; Enter after a failure is a cancel.
    if (IsDownloading())
        return;
    if (!m_bSucceeded) {
        OnCancel();
        return;
    }
    KillTimer(TIMER_ELAPSED);
    EndDialog(static_cast<int>(IDOK));
}

void CDownloadUpdater::OnCancel() {
    if (IsDownloading()) {
        // The dialog ends as soon as the worker has given up.
        m_bCancelRequested = true;
        m_cancel.store(true);
        return;
    }
    KillTimer(TIMER_ELAPSED);
    EndDialog(static_cast<int>(IDCANCEL));
}

void CDownloadUpdater::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_background.isNull())
        painter.fillRect(rect(), QColor(0x1B, 0x21, 0x2C));
    else
        painter.drawImage(QPoint(0, 0), m_background);
}
