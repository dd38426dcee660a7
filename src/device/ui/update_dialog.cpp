/*
 * Drives a firmware update as a chain of steps: download the file, check and load it, wait for the
 * boot loader, write the image, wait for the device to return, then read and judge its version.
 * Each step is a job on the dialog's one worker, and its result comes back to the user-interface
 * thread through finish(), which starts the next step. Timers bound each wait and delay the start,
 * the version read and the close. The atomic m_busy keeps closing and device work from
 * overlapping, and the bool flags record how far the chain got. Every failure goes through Fail,
 * which stops the timers and shows Close.
 */
#include "device/ui/update_dialog.h"

#include "controls/ui/text_progress_ctrl.h"
#include "device/device_watcher.h"
#include "device/firmware_loader.h"
#include "device/firmware_update_note.h"
#include "device/suf_file.h"
#include "platform/downloader.h"
#include "platform/prompts.h"
#include "platform/string_table.h"

#include <algorithm>

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

// One guard per kind of worker for the whole process: one update runs at a time.
platform::WorkerGuard g_fwuDownloadGuard;
// StartJob refuses a job while its guard is running, even a job started by another dialog.
platform::WorkerGuard g_fwuLoadGuard;
platform::WorkerGuard g_fwuStartGuard;
platform::WorkerGuard g_fwuVersionGuard;

// The progress bar's top and height plus a gap give 13 + 23 + 3 = 39; the width is the bar's
// width.
constexpr int kStatusTop = 39;
constexpr int kStatusWidth = 446;
// One line of text, the height of each button, and the least height the status line takes.
constexpr int kLineHeight = 23;
// From the status line's bottom to the buttons, and from the buttons to the window's bottom.
constexpr int kButtonGap = 3;
constexpr int kBottomMargin = 12;

// Ids into the program's string table, read with loadUiString.
constexpr UINT IDS_FIRMWARE_UPDATE_COMPLETED = 110;
constexpr UINT IDS_OPERATION_COMPLETE = 111;

// Each button is made hidden and disabled; in this file only Close is ever enabled and shown, by
// Fail or by OnInitDialog when no firmware is named.
QPushButton* hiddenButton(QWidget* parent, const QString& text, const QRect& where) {
    auto* button = new QPushButton(text, parent);
    button->setGeometry(where);
    button->hide();
    button->setEnabled(false);
    return button;
}

} // namespace

// Maps the three step commands to their handlers; IDOK and IDCANCEL are filtered in OnCommand
// first.
CUpdate::CUpdate(FirmwareUpdateTarget& target, QWidget* parent)
    : platform::CommandDialog(parent), m_target(target), m_worker(this) {
    m_commands.on(IDC_START, [this](UINT) { OnStart(); });
    m_commands.on(IDC_DOWNLOAD, [this](UINT) { OnDownload(); });
    m_commands.on(IDC_OPEN, [this](UINT) { OnOpen(); });
}

// The download is stopped through its flag and the worker is cancelled and then joined, so no job
// that captured this still runs when the members go away.
CUpdate::~CUpdate() {
    DeviceWatcher::Instance().Unwatch(this);
    m_cancelDownload.store(true);
    m_worker.cancel();
    m_worker.join();
}

bool CUpdate::OnCommand(UINT id) {
    // IDOK means a completed update: Enter or a stray command must not end the dialog as
    // if it had succeeded, nor in the middle of a write.
    if (id == IDOK && !m_bCompleted)
        return true;
    // After success, a cancel ends the dialog with IDOK instead, so the caller still learns that
    // the update completed.
    if (id == IDCANCEL && m_bCompleted)
        id = IDOK;
    // Back with its new firmware, the device is not left before its version is known.
    if (id == IDCANCEL && m_bReturned)
        return true;
    // The device must not be left in the middle of a write because the window went away.
    if (id == IDCANCEL) {
        // Idle becomes closing, which makes StartJob and the download refuse new device work;
        // during device work the close is refused; a state already closing passes through.
        int expected = kIdle;
        if (!m_busy.compare_exchange_strong(expected, kClosing) && expected == kDeviceWork)
            return true;
        // downloadToFile is given this flag, so a running download stops.
        m_cancelDownload.store(true);
    }
    return platform::CommandDialog::OnCommand(id);
}

bool CUpdate::OnInitDialog() {
    // The title stays until Fail or JudgeVersion changes it.
    setWindowTitle(QStringLiteral("Please wait for the update to complete."));
    // The title bar gets no close, minimize or maximize buttons, so the dialog can only be left
    // through its own commands.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_Progress = new CTextProgressCtrl(this);
    m_Progress->setObjectName(QStringLiteral("1002"));
    m_Progress->setGeometry(10, 13, 446, 23);
    // A read-only box like an edit, but the long failure texts wrap instead of scrolling out
    // of sight; the text can still be selected and copied.
    m_Status = new QLabel(this);
    m_Status->setObjectName(QStringLiteral("1001"));
    m_Status->setTextFormat(Qt::PlainText);
    m_Status->setWordWrap(true);
    m_Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_Status->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_Status->setBackgroundRole(QPalette::Base);
    m_Status->setAutoFillBackground(true);
    m_Status->setMargin(2);
    m_Status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The order matters: index 0 is OK, index 1 is Close, and FitStatus moves all five to the row
    // below the status line.
    m_buttons = {hiddenButton(this, QStringLiteral("OK"), {298, 65, 75, 23}),
                 hiddenButton(this, QStringLiteral("Close"), {381, 65, 75, 23}),
                 hiddenButton(this, QStringLiteral("OPEN"), {10, 65, 75, 23}),
                 hiddenButton(this, QStringLiteral("START"), {93, 65, 50, 23}),
                 hiddenButton(this, QStringLiteral("DOWNLOAD"), {145, 65, 75, 23})};
    BindButton(m_buttons[0], IDOK);
    m_Close = m_buttons[1];
    BindButton(m_Close, IDCANCEL);
    BindButton(m_buttons[2], IDC_OPEN);
    BindButton(m_buttons[3], IDC_START);
    BindButton(m_buttons[4], IDC_DOWNLOAD);
    // Run before any text is set: the empty status line takes one line, which puts the buttons at
    // 65 and makes the window 100 high.
    FitStatus();

    // The download and the OPEN dialog work from these copies.
    m_strFirmwareUrl = m_target.strFirmwareUrl;
    m_strFirmwarePath = m_target.strFirmwarePath;

    m_Progress->SetBarColor(0x7F4E1F);
    m_Progress->SetBkColor(0x171717);
    m_Progress->SetTextColor(0xFFFFFF);
    m_Progress->SetBarTextColor(0x171717);
    m_Progress->SetRange32(0, 100);
    m_Progress->SetPos(0);

    // Sent, not posted: the bar shows each percentage before the next piece goes out, and a
    // closing dialog cancels the worker, which wakes a send that waits.
    m_DeviceUpdate.m_pProgressWnd = [this](int percent) {
        m_worker.send([this, percent] { m_Progress->SetPos(percent); });
    };
    // The caller must set m_dwDeviceId before the dialog opens: it names the device here and in
    // the file checks.
    m_DeviceUpdate.SetTarget(m_dwDeviceId);
    // Arrivals of four ids are watched: the page's device, the two boot loaders the writers use,
    // and the boot loader no writer uses. Each arrival goes to HandleDeviceArrival.
    DeviceWatcher::Instance().Watch(
        this,
        {m_dwDeviceId, makeDeviceId(m_DeviceUpdate.m_usBootVID, m_DeviceUpdate.m_usBootPID),
         makeDeviceId(m_DeviceUpdate.m_usBootVID, m_DeviceUpdate.m_usBootPIDNano), UnwrittenBootLoaderId()},
        [this](const DeviceNode& node) { HandleDeviceArrival(node.Name()); }, {});

    // The dialog has no other way out when there is nothing to download.
    if (m_strFirmwareUrl.isEmpty() || m_strFirmwarePath.isEmpty()) {
        SetStatus(QStringLiteral("No firmware file was named for this device."));
        m_Close->setEnabled(true);
        m_Close->show();
    }
    // Posted, so the download starts after the dialog is up; when no firmware is named, OnDownload
    // returns without doing anything.
    platform::PostCommand(this, IDC_DOWNLOAD);
    return true;
}

// Only device work is released: a closing state stays, so no new device work starts once the close
// has begun.
void CUpdate::DeviceWorkDone() {
    int expected = kDeviceWork;
    m_busy.compare_exchange_strong(expected, kIdle);
}

// Makes the same stops as the destructor except the join, which the destructor does.
void CUpdate::OnDestroy() {
    DeviceWatcher::Instance().Unwatch(this);
    m_cancelDownload.store(true);
    m_worker.cancel();
    // A device left waiting in its boot loader keeps the note for the next start.
    endFirmwareUpdateNote(m_nUpdateKind);
}

QString CUpdate::StatusText() const {
    // Empty before OnInitDialog has made the status line.
    return m_Status != nullptr ? m_Status->text() : QString();
}

void CUpdate::SetStatus(const QString& text) {
    // Every text is kept, even a repeat, so the history holds each step in order.
    m_statusHistory.append(text);
    m_Status->setText(text);
    FitStatus();
}

void CUpdate::FitStatus() {
    // Example: one line of text gives 23, so the buttons sit at 39 + 23 + 3 = 65 and the window is
    // 65 + 23 + 12 = 100 high. A text needing 40 pixels puts the buttons at 82 and makes the
    // window 117 high.
    const int height = std::max(kLineHeight, m_Status->heightForWidth(kStatusWidth));
    m_Status->setGeometry(10, kStatusTop, kStatusWidth, height);
    const int buttonsTop = kStatusTop + height + kButtonGap;
    for (QPushButton* button : m_buttons)
        button->move(button->x(), buttonsTop);
    setFixedSize(467, buttonsTop + kLineHeight + kBottomMargin);
}

void CUpdate::Fail(const QString& why) {
    // Every timer that could move the chain on is killed, so no pending start, wait or close fires
    // after the failure.
    m_bFailed = true;
    KillTimer(IDT_FWU_START);
    KillTimer(IDT_FWU_BOOT_WAIT);
    KillTimer(IDT_FWU_RETURN_WAIT);
    KillTimer(IDT_FWU_CLOSE);
    // Ends any wait for the returned device's version, so OnCommand allows a cancel again.
    m_bReturned = false;
    SetStatus(why);
    // Nothing is updating any more: the title stops asking the user to wait.
    setWindowTitle(QStringLiteral("The update did not complete."));
    m_Close->setEnabled(true);
    m_Close->show();
}

bool CUpdate::SetTimerChecked(UINT id, int periodMs) {
    // On false, callers that depend on the timer stop there, after this error box.
    if (SetTimer(id, periodMs))
        return true;
    platform::prompts().message(QStringLiteral("ERROR: Failed to set timer!"), platform::PromptButtons::Ok,
                                platform::PromptIcon::Error);
    return false;
}

void CUpdate::StartJob(platform::WorkerGuard& guard, bool deviceWork,
                       std::function<void(platform::Worker&)> job) {
    // Nothing starts if a job of the same kind is running anywhere or the dialog is ending.
    if (guard.isRunning() || IsEnded())
        return;
    if (deviceWork) {
        // Device work needs the idle state: it is refused while other device work runs or once
        // closing has begun.
        int expected = kIdle;
        if (!m_busy.compare_exchange_strong(expected, kDeviceWork))
            return;
    }
    // If the worker does not start, the device state is given back; otherwise m_busy would stay at
    // device work and OnCommand would refuse every close.
    if (!m_worker.start(guard, std::move(job)) && deviceWork)
        DeviceWorkDone();
}

void CUpdate::OnDownload() {
    if (m_strFirmwareUrl.isEmpty() || m_strFirmwarePath.isEmpty())
        return;
    // Copies, so the job reads no member that the user-interface thread may change.
    const QString url = m_strFirmwareUrl;
    const QString path = m_strFirmwarePath;
    // Cleared, because a flag left set by an earlier cancel would stop this download at once.
    m_cancelDownload.store(false);
    noteFirmwareUpdate(m_nUpdateKind); // before the load that may hand the device over
    // Not device work at first, so the dialog can still close during the download.
    StartJob(g_fwuDownloadGuard, false, [this, url, path](platform::Worker& worker) {
        platform::CCallback callback(std::chrono::seconds(60));
        const platform::DownloadResult result = platform::downloadToFile(
            url, path, static_cast<qint64>(SUF_MAX_FILE_SIZE), callback, {}, &m_cancelDownload);
        if (!result) {
            // finish hands the message to the user-interface thread; a dialog that has already
            // ended shows nothing.
            worker.finish([this, error = result.message()] {
                if (!IsEnded())
                    Fail(QStringLiteral("The firmware could not be downloaded. %1").arg(error));
            });
            return;
        }
        // A dialog closed during the download leaves the device alone.
        int expected = kIdle;
        if (worker.cancelled() || !m_busy.compare_exchange_strong(expected, kDeviceWork))
            return;
        // The check and the load follow on the same thread, so nothing comes between.
        const LoadOutcome outcome = LoadOnWorker(path);
        // OnFileLoaded gives the device state back.
        worker.finish([this, outcome] { OnFileLoaded(outcome); });
    });
}

void CUpdate::OnOpen() {
    // A loaded file or a job still running leaves the dialog as it is.
    if (m_bFileLoaded || m_worker.running())
        return;
    // Starts in the folder of the download path.
    const QString path = platform::prompts().openFileName({}, QFileInfo(m_strFirmwarePath).absolutePath(),
                                                          QStringLiteral("Safe Update Files(suf) (*.suf)"));
    if (path.isEmpty()) {
        // Cancelling the file dialog counts as a failure and shows Close.
        Fail(QStringLiteral("No firmware file was chosen."));
        return;
    }
    // Close is hidden while the file loads; OnCommand refuses a cancel during device work anyway.
    m_Close->hide();
    SetStatus(QFileInfo(path).fileName());
    LoadFile(path);
}

void CUpdate::LoadFile(const QString& path) {
    noteFirmwareUpdate(m_nUpdateKind);
    // Device work from the start, unlike the download.
    StartJob(g_fwuLoadGuard, true, [this, path](platform::Worker& worker) {
        const LoadOutcome outcome = LoadOnWorker(path);
        worker.finish([this, outcome] { OnFileLoaded(outcome); });
    });
}

FirmwareStep CUpdate::CheckFileForDevice(const QString& path, WORD& vendorId, WORD& productId) {
    const SufFileLoad file = readSufFile(path);
    if (!file)
        return FirmwareStep::failed(file.message());
    const QByteArray head = file->left(SUF_HEADER_SIZE);
    // The header must reach the vendor id's two bytes at SUF_VENDOR_ID_OFFSET before
    // parseSufHeader reads it.
    if (head.size() < static_cast<qsizetype>(SUF_VENDOR_ID_OFFSET + 2))
        return FirmwareStep::failed(sufProblemText(SufProblem::TooShort));
    const SufHeader header = parseSufHeader(std::span<const BYTE>(
        reinterpret_cast<const BYTE*>(head.constData()), static_cast<std::size_t>(head.size())));
    // Set before the device checks, so a failed outcome still carries the file's ids.
    vendorId = header.vendorId;
    productId = header.productId;

    // A file for another device is refused before anything is sent to any device.
    const WORD pageVid = deviceVendorId(m_dwDeviceId);
    const WORD pagePid = deviceProductId(m_dwDeviceId);
    if (vendorId != pageVid || productId != pagePid)
        return FirmwareStep::failed(
            QStringLiteral(
                "The firmware file is for the device %1, not for this device (%2). Nothing was sent "
                "to the device.")
                .arg(deviceIdsText(vendorId, productId), deviceIdsText(pageVid, pagePid)));

    // Devices are tried in order: the standard boot loader, whose owner must be the file's device;
    // the Nano boot loader, whose id block must read; the device itself running its application;
    // and the boot loader no writer uses, which fails. An empty text means ready.
    if (FindHidDevice(makeDeviceId(m_DeviceUpdate.m_usBootVID, m_DeviceUpdate.m_usBootPID))) {
        const BootLoaderOwnerAnswer owned = m_DeviceUpdate.IdentifyBootLoaderDevice(vendorId, productId);
        if (!owned)
            return FirmwareStep::failed(owned.message());
        if (!owned.value())
            return FirmwareStep::failed(
                QStringLiteral("The device waiting in its boot loader is not %1. Unplug it and try again.")
                    .arg(deviceIdsText(vendorId, productId)));
        return FirmwareStep(QString());
    }
    if (FindHidDevice(makeDeviceId(m_DeviceUpdate.m_usBootVID, m_DeviceUpdate.m_usBootPIDNano))) {
        if (m_DeviceUpdate.ReadNanoIdBlock())
            return FirmwareStep(QString());
        return FirmwareStep::failed(bootLoaderUnreadableText());
    }
    if (FindHidDevice(makeDeviceId(vendorId, productId)))
        return FirmwareStep(QString());
    if (FindHidDevice(UnwrittenBootLoaderId()))
        return FirmwareStep::failed(unwrittenBootLoaderText());
    return FirmwareStep::failed(deviceNotConnectedText(vendorId, productId));
}

CUpdate::LoadOutcome CUpdate::LoadOnWorker(const QString& path) {
    WORD vendorId = 0;
    WORD productId = 0;
    FirmwareStep checked = CheckFileForDevice(path, vendorId, productId);
    if (!checked.ok()) {
        // A refused file calls Unload on the shared loader before the failure is returned.
        firmwareLoader().Unload();
        return {std::move(checked), vendorId, productId};
    }
    // Reads and checks the whole file before the device is touched; a device running its
    // application gets its boot loader checked and restarts into it.
    return {m_DeviceUpdate.LoadFirmwareFile(path, !usesNanoBootLoader(m_nUpdateKind)), vendorId, productId};
}

void CUpdate::OnFileLoaded(const LoadOutcome& outcome) {
    // Given back first, even when the dialog has ended, so a close is no longer refused.
    DeviceWorkDone();
    if (IsEnded())
        return;
    if (!outcome.step.ok()) {
        Fail(outcome.step.message());
        return;
    }
    m_usSufVID = outcome.vendorId;
    m_usSufPID = outcome.productId;
    m_bFileLoaded = true;
    // A load message is shown now, unless the pending-update path below shows it together with its
    // instruction.
    if (!outcome.step.value().isEmpty() && !m_target.bUpdatePending)
        SetStatus(outcome.step.value());
    // From here the boot loader has kBootWaitMs, 60 seconds, to appear and let the write start.
    if (!SetTimerChecked(IDT_FWU_BOOT_WAIT, kBootWaitMs))
        return;
    // With an update pending, the user is asked to replug and IDC_START is posted after
    // kStartDelayMs, 5 seconds; otherwise the boot loader's arrival starts the write.
    if (m_target.bUpdatePending) {
        QString text = QStringLiteral("After 5 seconds, disconnect and reconnect the USB cable!");
        if (!outcome.step.value().isEmpty())
            text = outcome.step.value() + QLatin1Char(' ') + text;
        SetStatus(text);
        SetTimerChecked(IDT_FWU_START, kStartDelayMs);
    }
}

DeviceId CUpdate::UnwrittenBootLoaderId() const {
    // The standard boot loader's product id under the alternate vendor id.
    return makeDeviceId(m_DeviceUpdate.m_usBootVIDAlt, m_DeviceUpdate.m_usBootPID);
}

bool CUpdate::BootLoaderPresent() const {
    // The update kind decides which boot loader counts: the Nano one or the standard one.
    const WORD pid =
        usesNanoBootLoader(m_nUpdateKind) ? m_DeviceUpdate.m_usBootPIDNano : m_DeviceUpdate.m_usBootPID;
    return FindHidDevice(makeDeviceId(m_DeviceUpdate.m_usBootVID, pid));
}

void CUpdate::OnTimer(UINT id) {
    // Each timer fires once: it is killed as soon as it fires.
    switch (id) {
    case IDT_FWU_START:
        KillTimer(id);
        platform::PostCommand(this, IDC_START);
        break;
    case IDT_FWU_VERSION:
        KillTimer(id);
        // The write's job may still wait for the reset's answer; its result starts the read.
        if (m_busy.load() == kDeviceWork)
            m_bVersionPending = true;
        else
            StartVersionRead();
        break;
    case IDT_FWU_CLOSE:
        KillTimer(id);
        // Success is known only once the device has told its version.
        if (m_bCompleted)
            platform::PostCommand(this, IDOK);
        else
            m_bCloseDue = true;
        break;
    case IDT_FWU_BOOT_WAIT:
        KillTimer(id);
        // A write already under way, or a failure, makes this wait moot.
        if (m_bFlashStarted || m_bFailed)
            break;
        // The boot loader no writer uses gets its own text; otherwise the user is told to replug.
        if (FindHidDevice(UnwrittenBootLoaderId()))
            Fail(unwrittenBootLoaderText());
        else
            Fail(
                QStringLiteral("The device's boot loader did not appear. Unplug the device, plug it in again "
                               "and retry the update."));
        break;
    case IDT_FWU_RETURN_WAIT:
        KillTimer(id);
        // A failure already shown is not overwritten.
        if (!m_bFailed)
            Fail(QStringLiteral(
                "The firmware was written, but the device did not come back. Unplug it and plug "
                "it in again."));
        break;
    default:
        break;
    }
}

void CUpdate::OnStart() {
    // The start timer and an arrival may both post a start; only the first one that finds a loaded
    // file and no write or failure goes on.
    if (!m_bFileLoaded || m_bFlashStarted || m_bFailed || IsEnded())
        return;
    if (!BootLoaderPresent()) {
        if (FindHidDevice(UnwrittenBootLoaderId())) {
            Fail(unwrittenBootLoaderText());
            return;
        }
        SetStatus(QStringLiteral("Waiting for the device's boot loader..."));
        return; // its arrival starts the write; the boot-loader wait bounds it
    }
    // Set before the job, so a second start posted meanwhile returns at once.
    m_bFlashStarted = true;
    // The boot loader has come, so its wait ends.
    KillTimer(IDT_FWU_BOOT_WAIT);
    const WORD vendorId = m_usSufVID;
    const WORD productId = m_usSufPID;
    StartJob(g_fwuStartGuard, true, [this, vendorId, productId](platform::Worker& worker) {
        QString why;
        QStringList told;
        const FlashOutcome outcome = FlashFirmware(worker, vendorId, productId, why, told);
        worker.finish([this, outcome, why, told] { OnFlashDone(outcome, why, told); });
    });
}

CUpdate::FlashOutcome CUpdate::FlashFirmware(platform::Worker& worker, WORD vendorId, WORD productId,
                                             QString& why, QStringList& told) {
    const bool nano = usesNanoBootLoader(m_nUpdateKind);
    // The boot loader is asked which device it belongs to; an unreadable answer fails before the
    // status changes.
    const BootLoaderOwnerAnswer owned = nano
                                            ? m_DeviceUpdate.IdentifyNanoBootLoaderDevice(vendorId, productId)
                                            : m_DeviceUpdate.IdentifyBootLoaderDevice(vendorId, productId);
    if (!owned) {
        why = owned.message();
        return FlashOutcome::NoBootLoader;
    }
    // Posted, not sent, so the status is shown without holding the write back.
    worker.post([this] {
        SetStatus(QStringLiteral("Update Start!"));
        m_Progress->SetRange(0, 100);
    });
    if (!owned.value()) {
        why = QStringLiteral("The device waiting in its boot loader is not %1. Nothing was written.")
                  .arg(deviceIdsText(vendorId, productId));
        return FlashOutcome::NoBootLoader;
    }
    const ImageWriteResult written = nano ? m_DeviceUpdate.WriteApromNano() : m_DeviceUpdate.WriteAprom();
    if (!written) {
        // No reset: the device stays in its boot loader, ready for another attempt.
        told = imageWriteTexts(written);
        told << QStringLiteral("Update Failed!");
        // The status depends on whether the boot loader is still there after the failed write.
        why = BootLoaderPresent()
                  ? QStringLiteral(
                        "Update Failed! The device waits in its boot loader; start the update again.")
                  : QStringLiteral(
                        "Update Failed! The device was unplugged while its firmware was written. Plug "
                        "it in again: it waits in its boot loader; then start the update again.");
        return FlashOutcome::Failed;
    }
    // Both are set before the reset, because the device may come back while BootReset runs and
    // HandleDeviceArrival reads them on the other thread.
    m_bProgressFull.store(true);
    m_bUpdateDone.store(true);
    // The device restarts into its application at once and need not answer.
    m_DeviceUpdate.BootReset(nano ? m_DeviceUpdate.m_usBootPIDNano : m_DeviceUpdate.m_usBootPID);
    return FlashOutcome::Written;
}

void CUpdate::OnFlashDone(FlashOutcome outcome, const QString& why, const QStringList& told) {
    // Device work ends first, whatever the outcome.
    DeviceWorkDone();
    if (IsEnded())
        return;
    // The message boxes come before the status changes; told is empty except after a failed write.
    for (const QString& text : told)
        platform::prompts().message(text, platform::PromptButtons::Ok, platform::PromptIcon::Error);
    switch (outcome) {
    case FlashOutcome::Written:
        m_Progress->SetPos(100);
        // The device may have come back while the reset was still waiting for its answer.
        if (m_bUpdateDone.load())
            SetTimerChecked(IDT_FWU_RETURN_WAIT, kReturnWaitMs);
        else if (m_bVersionPending)
            StartVersionRead();
        break;
    case FlashOutcome::NoBootLoader:
        Fail(why);
        break;
    case FlashOutcome::Failed:
        Fail(why);
        // A failed write ends the dialog with IDCANCEL right after the status is set.
        EndDialog(static_cast<int>(IDCANCEL));
        break;
    }
}

void CUpdate::HandleDeviceArrival(const QString& name) {
    if (IsEnded())
        return;
    // Names are compared in upper case, so ids match whatever their case.
    const QString upper = name.toUpper();
    const auto ids = &deviceNameIds;
    // The standard boot loader's arrival schedules the start after kStartDelayMs, but only while a
    // file is loaded and no write or failure has happened.
    if (upper.contains(ids(m_DeviceUpdate.m_usBootVID, m_DeviceUpdate.m_usBootPID))) {
        if (m_bFileLoaded && !m_bFlashStarted && !m_bFailed) {
            SetStatus(QStringLiteral("Ldrom Booting! Update Start!"));
            SetTimerChecked(IDT_FWU_START, kStartDelayMs);
        }
        return;
    }
    if (upper.contains(ids(m_DeviceUpdate.m_usBootVID, m_DeviceUpdate.m_usBootPIDNano))) {
        if (m_bFileLoaded && !m_bFlashStarted && !m_bFailed) {
            SetStatus(QStringLiteral("Nano100 Ldrom Booting! Update Start!"));
            SetTimerChecked(IDT_FWU_START, kStartDelayMs);
        }
        return;
    }
    if (upper.contains(ids(m_DeviceUpdate.m_usBootVIDAlt, m_DeviceUpdate.m_usBootPID))) {
        // Nothing is sent to it: no writer of the program speaks its protocol.
        if (m_bFileLoaded && !m_bFlashStarted && !m_bFailed)
            Fail(unwrittenBootLoaderText());
        return;
    }
    const QString device = ids(m_usSufVID, m_usSufPID);
    // The returning device shows up as two interfaces that may arrive in either order; each path
    // is kept from where its ids begin until both have been seen.
    const qsizetype mi00 = upper.indexOf(device + QStringLiteral("&MI_00"));
    const qsizetype mi01 = upper.indexOf(device + QStringLiteral("&MI_01"));
    if (mi00 >= 0)
        m_strMi00Path = upper.mid(mi00);
    if (mi01 >= 0)
        m_strMi01Path = upper.mid(mi01);
    if (m_strMi00Path.isEmpty() || m_strMi01Path.isEmpty())
        return;
    // Both are cleared, so the next return needs two fresh arrivals.
    m_strMi00Path.clear();
    m_strMi01Path.clear();
    // Only a return after a written image goes on; m_bUpdateDone is cleared below, so later
    // arrivals do nothing.
    if (!m_bUpdateDone.load())
        return;
    KillTimer(IDT_FWU_RETURN_WAIT);
    // The write sets this flag and only a version read clears it. A full write takes the judged
    // path and closes after kCloseDelayMs, 5 seconds.
    if (m_bProgressFull.load()) {
        SetStatus(platform::loadUiString(IDS_FIRMWARE_UPDATE_COMPLETED));
        // Cleared so that OPEN may load a file again.
        m_bFileLoaded = false;
        // The page's fields follow once the version read back shows the new firmware runs.
        m_bReturned = true;
        SetTimerChecked(IDT_FWU_CLOSE, kCloseDelayMs);
    } else {
        SetStatus(platform::loadUiString(IDS_OPERATION_COMPLETE));
    }
    // The version is read kVersionDelayMs, 3 seconds, later, which gives the device time to
    // answer.
    SetTimerChecked(IDT_FWU_VERSION, kVersionDelayMs);
    m_bUpdateDone.store(false);
}

void CUpdate::StartVersionRead() {
    // Cleared here, so the end of a later write does not start a second read.
    m_bVersionPending = false;
    // Refused while another job holds the device; the timer path waits through m_bVersionPending
    // instead.
    StartJob(g_fwuVersionGuard, true, [this](platform::Worker& worker) { ReadVersion(worker); });
}

void CUpdate::ReadVersion(platform::Worker& worker) {
    // A device that has just come back may miss its first command: the version read tries again.
    const ::Result<DWORD> version =
        m_DeviceUpdate.ReadFirmwareVersion([&worker] { return worker.cancelled(); });
    worker.finish([this, version] {
        DeviceWorkDone();
        m_bProgressFull.store(false);
        if (IsEnded())
            return;
        // After the device's return, the version decides success; otherwise a version read is only
        // shown, and a failed read shows nothing.
        if (m_bReturned)
            JudgeVersion(version);
        else if (version)
            ShowVersion(version.value());
    });
}

void CUpdate::ShowVersion(DWORD version) {
    // Shows the completion text with the formatted version in parentheses.
    SetStatus(
        QStringLiteral("%1 (Ver %2)")
            .arg(platform::loadUiString(IDS_FIRMWARE_UPDATE_COMPLETED), formatFirmwareVersion(version)));
}

void CUpdate::JudgeVersion(const ::Result<DWORD>& version) {
    // Cleared first, so a cancel is allowed again whatever the verdict.
    m_bReturned = false;
    if (!version) {
        Fail(QStringLiteral("The firmware was written, but the device did not tell its version: %1 Unplug "
                            "the device, plug it in again and check its version.")
                 .arg(version.message()));
        return;
    }
    // A server or a file that named a version names what must run now; an image the device
    // does not run is no update.
    const DWORD expected = m_target.dwAvailableVersion;
    // 0 means no version was named, and then any version read counts as success.
    if (expected != 0 && version.value() != expected) {
        Fail(QStringLiteral("The firmware was written, but the device runs version %1, not %2. The update "
                            "did not take effect; start it again.")
                 .arg(formatFirmwareVersion(version.value()), formatFirmwareVersion(expected)));
        return;
    }
    m_bCompleted = true;
    // The page's fields are written only here, after the version check has passed.
    m_target.dwCurrentVersion = version.value();
    m_target.bUpdateAvailable = false;
    // Clears the note that noteFirmwareUpdate made before the load.
    clearFirmwareUpdateNote();
    setWindowTitle(QStringLiteral("The firmware update is complete."));
    ShowVersion(version.value());
    // If the close timer already ran out, the dialog closes now.
    if (m_bCloseDue)
        platform::PostCommand(this, IDOK);
}
