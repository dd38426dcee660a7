/*
 * Runs a mouse's firmware update tab. A chosen file is read and checked against the mouse by
 * LoadFile; StartPrepare runs prepareMouseUpdate on the device worker, OnPrepared waits either for
 * a boot loader already there or for the link to turn BootLoader, then StartFlash writes the file
 * with progress sent back through OnProgress, and the mouse's return as Application ends in
 * Completed. Every failure and timeout goes through EndUpdate, which offers the same file again.
 * Worker results reach the page through a QPointer and are dropped once it is gone.
 */
#include "mouse/ui/mouse_update_page.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/text_progress_ctrl.h"
#include "device/firmware_update_note.h"
#include "device/suf_file.h"
#include "mouse/ui/mouse_model_dlg.h"
#include "mouse/ui/mouse_superspeed_page.h"
#include "mouse/ui/mouse_update_popup.h"
#include "mouse/ui/skinned_button.h"
#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/prompts.h"
#include "platform/resource_images.h"
#include "platform/string_table.h"

#include <algorithm>

#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

namespace {

// Bytes 2, 1 and 0 as "a.bc", with no separator between the last two: 0x010203 gives "1.23",
// 0x010A05 gives "1.105".
QString versionText(DWORD version) {
    return QStringLiteral("%1.%2%3")
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}

constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// The progress pictures, one a quarter, and the labels of the version and of the pair.
constexpr UINT kFirstProgressPicture = 610;
// The newer-version label is drawn while m_newerFirmware is set, the plain one otherwise.
constexpr UINT kVersionPicture = 757;
constexpr UINT kNewerVersionPicture = 755;

// The progress pictures' size.
constexpr QSize kProgressPictureSize(65, 60);

// All three page timers are single-shot, so each arming fires once; the delay goes through
// platform::Clock::scaledMs.
void arm(QTimer& timer, int ms) {
    timer.start(platform::Clock::scaledMs(ms));
}

// A read failure becomes TooLarge or Unreadable; otherwise bytes is filled before the content
// check, and callers keep it only when the check is Accepted.
MouseFileCheck checkFileAt(const QString& path, DeviceId mouse, std::vector<BYTE>& bytes) {
    const SufFileLoad file = readSufFile(path);
    if (!file)
        return *file.detail() == SufProblem::TooLarge ? MouseFileCheck::TooLarge : MouseFileCheck::Unreadable;
    bytes.assign(file->begin(), file->end());
    return checkMouseFirmwareFile(bytes, mouse);
}

} // namespace

// m_updateKind is kept for the firmware update note calls, including those from the destructor.
MouseUpdatePage::MouseUpdatePage(MouseModelDlg& owner)
    : QWidget(&owner), m_owner(owner), m_updateKind(owner.Params().updateKind) {
    setObjectName(QStringLiteral("UPDATE"));
    m_background.SetId(static_cast<UINT>(owner.Params().updateBackground));
    // Update offers the same file again above OPEN, which stays there for another file
    // (ShowRetry).
    m_update = AddButton(IDC_UPD_UPDATE, kUpdateFace, kWaitingFace, QRect(597, 236, 81, 33));
    m_update->hide();
    m_update->setEnabled(false);
    m_update->SetCheckedLook(true);
    m_open = AddButton(IDC_UPD_OPEN, kOpenFace, 0, QRect(597, 275, 81, 33));
    m_download = AddButton(IDC_UPD_DOWNLOAD, kUpdateFace, kWaitingFace, QRect(612, 105, 81, 33));
    const QFont captionFont = makeFont(16, 700, uiFontFace());
    m_update->SetCaptionFont(QStringLiteral("Update"), captionFont, kCaptionFormat, RGB(255, 255, 255));
    m_open->SetCaptionFont(QStringLiteral("OPEN"), captionFont, kCaptionFormat, RGB(255, 255, 255));
    m_download->SetCaptionFont(QStringLiteral("Download"), captionFont, kCaptionFormat, RGB(255, 255, 255));
    // At first Download follows bUpdateAvailable; ShowDownloadButton later decides from the
    // versions.
    m_download->setVisible(m_owner.UpdateTarget().bUpdateAvailable);
    setSkinnedBackgrounds(*this, owner.Params().updateBackground);
    connect(m_update, &QAbstractButton::clicked, this, &MouseUpdatePage::OnBnClickedUpdate);
    connect(m_open, &QAbstractButton::clicked, this, &MouseUpdatePage::OnBnClickedOpen);
    connect(m_download, &QAbstractButton::clicked, this, &MouseUpdatePage::OnBnClickedDownload);
    // Commands by id without buttons on this page: a device-back wait, a read-back check, a reset
    // to the application and a boot hold.
    m_commands.on(IDC_UPD_OPENENABLE, [this](UINT) { OnBnClickedOpenEnable(); });
    m_commands.on(IDC_UPD_CHECK, [this](UINT) { OnBnClickedCheck(); });
    m_commands.on(IDC_UPD_APROM, [this](UINT) { SetReset(); });
    m_commands.on(IDC_UPD_LDROM, [this](UINT) { BootHold(); });

    // The file name is shown only; it cannot be typed into or focused.
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("ctl%1").arg(IDC_UPD_FILENAME));
    m_fileName->setReadOnly(true);
    m_fileName->setFocusPolicy(Qt::NoFocus);
    m_fileName->setGeometry(329, 280, 250, 20);
    m_fileName->setFont(makeFont(16, 700, uiFontFace()));
    m_fileName->setStyleSheet(
        QStringLiteral("QLineEdit { background: #0093C2; color: #FFFFFF; border: none; }"));
    m_progress = new CTextProgressCtrl(this);
    m_progress->setObjectName(QStringLiteral("ctl%1").arg(IDC_UPD_PROGRESS));
    m_progress->setGeometry(326, 320, 342, 38);
    m_progress->SetBarColor(0x7F4E1F);
    m_progress->SetBkColor(0x171717);
    m_progress->SetTextColor(0xFFFFFF);
    m_progress->SetBarTextColor(0x171717);
    // The bar runs in percent, as flashMouseFirmware reports it.
    m_progress->SetRange(0, 100);
    m_progress->SetPos(0);

    m_popup = new CUpateInfo(&owner);
    for (QTimer* timer : {&m_bootWait, &m_deviceBack, &m_restartWatch})
        timer->setSingleShot(true);
    // The boot wait starts flashing, the device-back wait re-enables the page, and the restart
    // watch ends the update when the mouse does not return in time.
    connect(&m_bootWait, &QTimer::timeout, this, &MouseUpdatePage::StartFlash);
    connect(&m_deviceBack, &QTimer::timeout, this, &MouseUpdatePage::OnDeviceBack);
    connect(&m_restartWatch, &QTimer::timeout, this, [this] {
        EndUpdate(QStringLiteral("The mouse did not come back after its restart. Unplug it, plug it in "
                                 "again and retry the update."));
    });
}

// A window closed on an update leaves the note only where the mouse waits in its boot loader.
MouseUpdatePage::~MouseUpdatePage() {
    // After Completed the flag is already clear, so only an interrupted update reaches
    // endFirmwareUpdateNote.
    if (m_inProgress)
        endFirmwareUpdateNote(m_updateKind);
}

// Buttons are named "cmd" plus their id, which is how Button finds them.
CGdipButton* MouseUpdatePage::AddButton(UINT id, UINT face, UINT checkedFace, QRect where) {
    return makeSkinnedButton(this, QStringLiteral("cmd%1").arg(id), face, checkedFace, where);
}

CGdipButton* MouseUpdatePage::Button(UINT id) const {
    return findChild<CGdipButton*>(QStringLiteral("cmd%1").arg(id));
}

// The picture's place comes from the model's parameters; its size is fixed.
QRect MouseUpdatePage::ProgressPictureRect() const {
    const MouseModelParams& params = m_owner.Params();
    return QRect(QPoint(params.progressPictureX, params.progressPictureY), kProgressPictureSize);
}

// Repaints the middle of the page, from (289, 180) to (707, 360).
void MouseUpdatePage::InvalidateVersionArea() {
    update(QRect(QPoint(289, 180), QPoint(707, 360)));
}

void MouseUpdatePage::OnBnClickedOpen() {
    if (m_inProgress)
        return;
    // OPEN drops any pending download; OPEN and Download stay locked while the file dialog is
    // open.
    m_downloadPending = false;
    m_open->setEnabled(false);
    SetDownloadWaiting(true);
    const bool chosen = BrowseSufFile();
    SetDownloadWaiting(false);
    // A cancelled or refused choice gives OPEN back; an accepted file goes straight to
    // StartPrepare.
    if (!chosen) {
        m_open->setEnabled(true);
        return;
    }
    StartPrepare();
}

// A cancelled or refused choice leaves the file named before in place: Update still tries it.
bool MouseUpdatePage::BrowseSufFile() {
    // The first choice of a run starts in the data folder, the next ones where the last one was.
    const QString folder = m_openFolder.isEmpty() ? m_owner.DataFolder() : m_openFolder;
    const QString path =
        platform::prompts().openFileName({}, folder, QStringLiteral("Safety Update Files(suf) (*.suf)"));
    if (path.isEmpty()) {
        m_fileAccepted = false;
        m_popup->ShowCentered(false);
        return false;
    }
    // The folder is remembered even when the file is then refused.
    m_openFolder = QFileInfo(path).absolutePath();
    if (!LoadFile(path))
        return false;
    m_filePath = path;
    m_fileName->setText(QFileInfo(path).fileName());
    return true;
}

// A refused file empties m_file but keeps m_filePath, so Update can read the same path again; the
// refusal text depends on the model and on the check result.
bool MouseUpdatePage::LoadFile(const QString& path) {
    std::vector<BYTE> bytes;
    const MouseFileCheck check = checkFileAt(path, m_owner.ApplicationId(), bytes);
    if (check != MouseFileCheck::Accepted) {
        m_fileAccepted = false;
        m_file.clear();
        m_popup->SetMessage(mouseFileRefusalText(m_owner.Params().model, check), true);
        m_popup->ShowCentered(true);
        return false;
    }
    m_file = std::move(bytes);
    m_fileAccepted = true;
    return true;
}

// Only arms the device-back wait; OnDeviceBack then re-enables OPEN and starts the firmware info
// check.
void MouseUpdatePage::OnBnClickedOpenEnable() {
    arm(m_deviceBack, kDeviceBackMs);
}

// The read-back check gets its own copy of the file, so the page's file may change while the
// worker runs; a job that does not start puts the buttons back.
void MouseUpdatePage::OnBnClickedCheck() {
    if (m_inProgress || !BrowseSufFile())
        return;
    m_inProgress = true;
    m_open->setEnabled(false);
    SetDownloadWaiting(true);
    const DeviceId mouse = m_owner.ApplicationId();
    const bool started = m_owner.RunDeviceJob(
        kUpdateWorker,
        [mouse, file = m_file](CDeviceUpdate& device, platform::Worker&) {
            return checkMouseFirmwareReadBack(device, file, mouse);
        },
        [page = QPointer<MouseUpdatePage>(this)](MouseReadBack result) {
            if (page)
                page->CheckEnded(result);
        });
    if (!started) {
        m_inProgress = false;
        m_open->setEnabled(true);
        SetDownloadWaiting(false);
    }
}

// A finished check is only recorded in m_lastCheck and counted; no message is shown.
void MouseUpdatePage::CheckEnded(MouseReadBack result) {
    m_inProgress = false;
    m_open->setEnabled(true);
    SetDownloadWaiting(false);
    m_lastCheck = result;
    ++m_checksEnded;
}

// The results of both service jobs are ignored.
void MouseUpdatePage::SetReset() {
    RunServiceJob([](CDeviceUpdate& device) { sendMouseResetToApplication(device); });
}

void MouseUpdatePage::BootHold() {
    RunServiceJob(
        [mouse = m_owner.ApplicationId()](CDeviceUpdate& device) { sendMouseBootHold(device, mouse); });
}

// A restart sent while an update runs would break it.
void MouseUpdatePage::RunServiceJob(std::function<void(CDeviceUpdate&)> work) {
    if (m_inProgress)
        return;
    m_owner.RunDeviceJob(
        kUpdateWorker,
        [work](CDeviceUpdate& device, platform::Worker&) {
            work(device);
            return true;
        },
        [](bool) {});
}

void MouseUpdatePage::OnBnClickedUpdate() {
    // Update is disabled before anything else, so a click with no file or during a run leaves it
    // disabled.
    m_update->setEnabled(false);
    if (m_inProgress || m_filePath.isEmpty())
        return;
    // The file is read and checked again: it may have changed on the disk since it was
    // chosen, and what fails the check is told and never sent.
    if (!LoadFile(m_filePath))
        return;
    StartPrepare();
}

void MouseUpdatePage::ShowRetry(bool retry) {
    m_update->setVisible(retry);
    m_update->setEnabled(retry);
    // Offered, it has the look of a button to click; else the look of one that waits.
    m_update->SetCheckedLook(!retry);
}

// Download is enabled only when nothing waits and a newer firmware is known.
void MouseUpdatePage::SetDownloadWaiting(bool waiting) {
    // The mouse is busy with another firmware: Download waits, and looks it.
    m_download->setEnabled(!waiting && m_newerFirmware);
    m_download->SetCheckedLook(waiting);
}

// Resets the bar, locks OPEN and Download, hides Update and shows the preparing message before any
// device work starts.
void MouseUpdatePage::StartPrepare() {
    m_inProgress = true;
    m_lastSucceeded = false;
    m_progress->SetPos(0);
    m_open->setEnabled(false);
    SetDownloadWaiting(true);
    ShowRetry(false);
    InvalidateVersionArea();
    m_popup->SetMessage(platform::loadUiString(261), false);
    m_popup->ShowCentered(true);
    // Noted before the mouse may be handed to its boot loader: a program ended from here on
    // leaves the next start to name the mouse that waits there.
    noteFirmwareUpdate(m_updateKind);
    const DeviceId mouse = m_owner.ApplicationId();
    const std::optional<DeviceId> keptOwner = m_owner.KeptOwner();
    // Stays false unless the prepare step reports HandedOver; StartFlash passes it to
    // flashMouseFirmware.
    m_heldByUs = false;
    const bool started = m_owner.RunDeviceJob(
        kUpdateWorker,
        [mouse, keptOwner](CDeviceUpdate& device, platform::Worker&) {
            return prepareMouseUpdate(device, mouse, keptOwner);
        },
        [page = QPointer<MouseUpdatePage>(this)](MousePrepareOutcome outcome) {
            if (page)
                page->OnPrepared(outcome);
        });
    // EndUpdate here also ends the note just taken.
    if (!started)
        EndUpdate(QStringLiteral("The mouse is busy. Try the update again in a moment."));
}

// A failed outcome ends the update with its message; BootLoaderWaiting means the boot loader is
// already there, so only the boot wait runs before flashing.
void MouseUpdatePage::OnPrepared(const MousePrepareOutcome& outcome) {
    if (!outcome) {
        EndUpdate(outcome.message());
        return;
    }
    switch (outcome->result) {
    case MousePrepareResult::BootLoaderWaiting:
        arm(m_bootWait, kBootWaitMs);
        return;
    case MousePrepareResult::HandedOver:
        m_heldByUs = true;
        if (!outcome->note.isEmpty())
            m_popup->SetMessage(outcome->note, false);
        m_waitingForBootLoader = true;
        // The restart watch ends the update if no boot loader shows up within kRestartPatienceMs.
        arm(m_restartWatch, kRestartPatienceMs);
        // The boot loader may be there before this runs.
        if (m_owner.Link() == LinkState::BootLoader)
            OnLinkChanged({LinkState::Absent, LinkState::BootLoader, false});
        return;
    }
}

// Link changes matter only while an update runs and no download is pending; any change other than
// the two awaited ones is ignored.
void MouseUpdatePage::OnLinkChanged(const LinkChange& change) {
    if (m_downloadPending || !m_inProgress)
        return;
    if (change.now == LinkState::BootLoader && m_waitingForBootLoader) {
        m_waitingForBootLoader = false;
        m_restartWatch.stop();
        arm(m_bootWait, kBootWaitMs);
    } else if (change.now == LinkState::Application && m_waitingForMouse) {
        Completed();
    }
}

// Everything the worker needs is copied first, so the job does not read the page's members while
// it runs.
void MouseUpdatePage::StartFlash() {
    m_bootWait.stop();
    m_popup->ShowCentered(false);
    m_lastPercent = 0;
    m_highestPercent = 0;
    m_progress->SetPos(0);
    const DeviceId mouse = m_owner.ApplicationId();
    const std::vector<BYTE> file = m_file;
    const std::optional<DeviceId> keptOwner = m_owner.KeptOwner();
    const bool heldByUs = m_heldByUs;
    const bool started = m_owner.RunDeviceJob(
        kUpdateWorker,
        [mouse, file, keptOwner, heldByUs, page = QPointer<MouseUpdatePage>(this)](CDeviceUpdate& device,
                                                                                   platform::Worker& worker) {
            // The callback runs on the worker thread; each percent is posted back, and the page is
            // checked again when it arrives.
            return flashMouseFirmware(device, file, mouse, keptOwner, heldByUs, [&worker, page](int percent) {
                worker.post([page, percent] {
                    if (page)
                        page->OnProgress(percent);
                });
            });
        },
        [page = QPointer<MouseUpdatePage>(this)](MouseFlashOutcome outcome) {
            if (page)
                page->OnFlashed(outcome);
        });
    if (!started)
        EndUpdate(QStringLiteral("The mouse is busy. Try the update again in a moment."));
}

// Repeated percents are dropped; the picture repaints only when the quarter changes, so 30 percent
// gives stage 1 and picture 611.
void MouseUpdatePage::OnProgress(int percent) {
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    m_highestPercent = std::max(m_highestPercent, percent);
    m_progress->SetPos(percent);
    const int stage = percent < 25 ? 0 : percent < 50 ? 1 : percent < 75 ? 2 : 3;
    if (stage != m_progressStage) {
        m_progressStage = stage;
        update(ProgressPictureRect());
    }
}

// The progress picture goes back to the first quarter whether the flash succeeded or failed.
void MouseUpdatePage::OnFlashed(const MouseFlashOutcome& outcome) {
    m_progressStage = 0;
    update(ProgressPictureRect());
    if (!outcome) {
        // The mouse stays in its boot loader; Update tries again with the same file, unless
        // the file itself was the fault: then OPEN takes another.
        if (outcome.detail()->fileUnusable)
            ForgetFile();
        EndUpdate(outcome.message());
        return;
    }
    // On success the bar is full and the page waits for the mouse as Application; if it is already
    // back, Completed runs at once.
    m_progress->SetPos(100);
    m_waitingForMouse = true;
    arm(m_restartWatch, kRestartPatienceMs);
    if (m_owner.Link() == LinkState::Application)
        Completed();
}

// The file is forgotten, so Update stays hidden; OPEN stays disabled until the device-back wait
// ends.
void MouseUpdatePage::Completed() {
    m_restartWatch.stop();
    m_waitingForMouse = false;
    m_inProgress = false;
    m_lastSucceeded = true;
    ++m_updatesEnded;
    clearFirmwareUpdateNote();
    InvalidateVersionArea();
    ForgetFile();
    ShowRetry(false);
    // The full bar stays beside "completed"; the next update starts it again from 0.
    m_popup->SetMessage(platform::loadUiString(110), true);
    m_popup->ShowCentered(true);
    ShowDownloadButton();
    arm(m_deviceBack, kDeviceBackMs);
}

// Stops both waits and closes the note; Update is offered again only if a file path remains.
void MouseUpdatePage::EndUpdate(const QString& message) {
    m_bootWait.stop();
    m_restartWatch.stop();
    m_waitingForBootLoader = false;
    m_waitingForMouse = false;
    m_inProgress = false;
    m_lastSucceeded = false;
    ++m_updatesEnded;
    endFirmwareUpdateNote(m_updateKind);
    m_progress->SetPos(0);
    m_popup->SetMessage(message, true);
    m_popup->ShowCentered(true);
    m_open->setEnabled(true);
    SetDownloadWaiting(false);
    // The same file may be tried again with Update; OPEN beside it takes another.
    ShowRetry(!m_filePath.isEmpty());
    InvalidateVersionArea();
}

// Clears the bytes, the path and the shown name together, so Update has nothing to retry.
void MouseUpdatePage::ForgetFile() {
    m_file.clear();
    m_fileAccepted = false;
    m_filePath.clear();
    m_fileName->clear();
}

// With the Superspeed tab shown, its stage poll restarts: kNoStage makes the next poll recolour
// the rows.
void MouseUpdatePage::OnDeviceBack() {
    if (m_owner.PageIndex() == MOUSE_PAGE_SUPERSPEED) {
        m_owner.SuperspeedPage()->StartDpiStatePoll();
        if (!m_owner.SetTimer(MouseModelDlg::IDT_DPI_STATE, kDeviceBackMs))
            platform::prompts().message(QStringLiteral("ERROR: Failed to set timer!"));
    }
    m_popup->ShowCentered(false);
    m_open->setEnabled(true);
    ShowDownloadButton();
    m_owner.StartFirmwareInfoCheck();
}

// Newer means the current version is below the available one: 0x010203 against 0x010204 shows
// Download; during an update it stays disabled.
void MouseUpdatePage::ShowDownloadButton() {
    const FirmwareUpdateTarget& target = m_owner.UpdateTarget();
    m_newerFirmware = target.dwCurrentVersion < target.dwAvailableVersion;
    SetDownloadWaiting(m_inProgress);
    m_download->setVisible(m_newerFirmware);
    update();
}

// The pending flag makes OnLinkChanged ignore link changes while the model's firmware command,
// posted to the owner, runs; OnFirmwareDialogEnded undoes the lock.
void MouseUpdatePage::OnBnClickedDownload() {
    if (m_inProgress)
        return;
    m_download->setEnabled(false);
    m_download->SetCheckedLook(true);
    m_update->setEnabled(false);
    m_open->setEnabled(false);
    m_downloadPending = true;
    platform::PostCommand(&m_owner, m_owner.Params().commands.firmwareUpdate);
}

// On IDOK Update and Download are hidden and the newer flag cleared unless the model keeps it;
// otherwise Download is enabled again, and Update only when it is shown.
void MouseUpdatePage::OnFirmwareDialogEnded(int result) {
    m_downloadPending = false;
    m_open->setEnabled(true);
    m_download->SetCheckedLook(false);
    if (result == IDOK) {
        // The mouse has its new firmware: nothing is left to try again.
        ShowRetry(false);
        m_download->hide();
        if (!m_owner.Params().keepsNewerAfterDownload)
            m_newerFirmware = false;
    } else {
        m_download->setEnabled(true);
        if (!m_update->isHidden())
            m_update->setEnabled(true);
    }
    update();
}

void MouseUpdatePage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1c, 0x1f, 0x26));
    painter.drawImage(0, 0, m_background.Image());
    // The progress picture is 610 plus the quarter reached, 0 to 3.
    m_progressPicture.SetId(kFirstProgressPicture + static_cast<UINT>(m_progressStage));
    painter.drawImage(ProgressPictureRect().topLeft(), m_progressPicture.Image());
    painter.setFont(makeFont(12, 700, uiFontFace()));
    painter.setPen(QColor(0, 181, 241));
    // The model's window text is read as Latin-1.
    painter.drawText(QPoint(440, 78 + 12), QString::fromLatin1(m_owner.Params().windowText));
    const FirmwareUpdateTarget& target = m_owner.UpdateTarget();
    const DWORD version = m_owner.FirmwareVersion();
    if (m_newerFirmware) {
        m_versionMark.SetId(kNewerVersionPicture);
        painter.drawImage(344, 105, m_versionMark.Image());
        painter.drawText(QPoint(442, 105 + 12), versionText(version));
        painter.drawText(QPoint(549, 105 + 12), versionText(target.dwAvailableVersion));
    } else {
        m_versionMark.SetId(kVersionPicture);
        painter.drawImage(344, 105, m_versionMark.Image());
        // "Latest Version" is added only when the server can be reached.
        painter.drawText(QPoint(442, 105 + 12), m_owner.IsServerReachable()
                                                    ? versionText(version) + QStringLiteral(" Latest Version")
                                                    : versionText(version));
    }
}
