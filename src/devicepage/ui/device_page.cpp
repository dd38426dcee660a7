/*
 * Implement the base of the model pages. DeviceWatcher arrivals and removals are fed into a
 * LinkTracker, and the resulting link changes are reported to the page. Jobs run on one worker per
 * kind, and each kind stays busy until its result has been applied on the user-interface thread.
 * Firmware information is fetched, and the device is handed to the modal CUpdate dialog.
 * OnInitDialog builds the tracker and starts following. OnDestroy and the destructor stop
 * following, raise m_stopping and join every worker, after which results are dropped. Damaged
 * macro-store reads are told once and can be rewritten from the kept copy.
 */
#include "devicepage/ui/device_page.h"

#include "controls/skin_faces.h"
#include "device/hid_transport.h"
#include "device/ui/open_refused.h"
#include "device/ui/update_dialog.h"
#include "platform/command_ids.h"
#include "platform/data_folder.h"
#include "platform/downloader.h"
#include "platform/prompts.h"

#include <algorithm>
#include <optional>

#include <QEvent>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcDevicePage, "tolvarn.devicepage")

std::vector<DeviceId> bootLoaderIdsFor(int updateKind) {
    // The Nano kinds are watched under one boot-loader id; the others under two vendor ids that
    // share one product id.
    if (usesNanoBootLoader(updateKind))
        return {makeDeviceId(BOOT_VID, BOOT_PID_NANO)};
    return {makeDeviceId(BOOT_VID, BOOT_PID), makeDeviceId(BOOT_VID_ALT, BOOT_PID)};
}

} // namespace

QString DevicePage::OpenRefusedText() const {
    const std::optional<HidOpenRefusal> refusal = LastHidOpenRefusal(m_applicationId);
    return refusal ? refusal->message : QString();
}

bool DevicePage::TellOpenRefused() {
    return tellOpenRefused(m_applicationId, false);
}

bool DevicePage::TellRequestRefused(const QString& outcome) {
    return tellOpenRefused(m_applicationId, true, outcome);
}

struct DevicePage::WorkerSlot {
    explicit WorkerSlot(QObject* receiver) : worker(receiver) {}
    platform::WorkerGuard guard;
    platform::Worker worker; // after its guard: the worker ends before the guard goes
    // The job started and its result has not reached the page yet.
    bool handOverDue = false;
};

DevicePage::DevicePage(DeviceId applicationId, int updateKind, QWidget* hub, DeviceChannel* channel)
    : platform::CommandDialog(hub), m_applicationId(applicationId), m_updateKind(updateKind),
      m_bootLoaderIds(bootLoaderIdsFor(updateKind)), m_dataFolder(platform::documentsDataFolder()),
      m_ownChannel(channel == nullptr ? std::make_unique<DeviceChannel>(applicationId) : nullptr),
      m_channel(channel != nullptr ? channel : m_ownChannel.get()) {}

DevicePage::~DevicePage() {
    // The dialog writes into m_target; it goes first.
    delete m_firmwareDialog.data();
    StopFollowing();
    StopWorkers();
}

bool DevicePage::OnInitDialog() {
    // The tracker is built here, not in the constructor, because OwnInterfaces is virtual and
    // answers for the derived page only once construction is over.
    m_tracker.emplace(m_applicationId, m_bootLoaderIds, OwnInterfaces());
    DeviceWatcher& watcher = DeviceWatcher::Instance();
    watcher.Watch(
        this, m_tracker->WatchedIds(), [this](const DeviceNode& node) { OnDeviceNode(node, true); },
        [this](const DeviceNode& node) { OnDeviceNode(node, false); });
    m_following = true;
    // Reset replaces whatever the callbacks recorded before it with the snapshot. Path sets make a
    // node seen by both count once.
    m_tracker->Reset(watcher.Present());
    // Posted, so the initial report reaches OnLinkChanged only after the derived OnInitDialog has
    // returned.
    platform::PostCall(this, [this] { ReportLink(true); });
    return true;
}

void DevicePage::OnDestroy() {
    StopFollowing();
    StopWorkers();
}

void DevicePage::StopFollowing() {
    // The flag keeps Unwatch to one call when both OnDestroy and the destructor run.
    if (!m_following)
        return;
    m_following = false;
    DeviceWatcher::Instance().Unwatch(this);
}

void DevicePage::OnDeviceNode(const DeviceNode& node, bool arrived) {
    // Events before OnInitDialog built the tracker, or after the window was destroyed, are
    // ignored.
    if (!m_tracker || m_stopping.load())
        return;
    const bool changed = arrived ? m_tracker->Arrived(node) : m_tracker->Removed(node);
    if (changed)
        ReportLink(false);
}

void DevicePage::ReportLink(bool initial) {
    if (!m_tracker || m_stopping.load())
        return;
    // Changes before the first report are carried by it.
    if (!initial && !m_initialReported)
        return;
    if (initial && m_initialReported)
        return;
    // The firmware dialog restarts the device; the page hears the outcome once it has ended.
    if (IsFirmwareDialogOpen())
        return;
    // The initial report always claims Absent as previous and is sent even when the state found is
    // Absent.
    const LinkChange change{initial ? LinkState::Absent : m_reported, m_tracker->State(), initial};
    // Example: reported Application, then the dialog takes the device to BootLoader and back.
    // Afterwards previous and now are both Application, so nothing is reported.
    if (!initial && change.previous == change.now)
        return;
    m_initialReported = true;
    m_reported = change.now;
    qCInfo(lcDevicePage) << windowTitle() << "link" << linkStateName(change.previous) << "->"
                         << linkStateName(change.now);
    OnLinkChanged(change);
}

DevicePage::WorkerSlot& DevicePage::Slot(WorkerKind kind) {
    // Slots are made on first use and never removed, so the flag pointer HandOverFlag returns
    // stays valid while m_workers lives.
    std::unique_ptr<WorkerSlot>& slot = m_workers[kind];
    if (!slot)
        slot = std::make_unique<WorkerSlot>(this);
    return *slot;
}

bool* DevicePage::HandOverFlag(WorkerKind kind) {
    return &Slot(kind).handOverDue;
}

bool DevicePage::StartWorker(WorkerKind kind, std::function<void(platform::Worker&)> job) {
    if (m_stopping.load())
        return false;
    WorkerSlot& slot = Slot(kind);
    // A kind whose result still waits for its apply function refuses a new job, even though its
    // thread has finished.
    if (slot.handOverDue)
        return false;
    // The flag is set only when the worker really started, so a refused start leaves the kind
    // free.
    slot.handOverDue = slot.worker.start(slot.guard, std::move(job));
    return slot.handOverDue;
}

QString DevicePage::KeptMacroStorePath() const {
    return keptMacroStorePath(m_dataFolder, m_applicationId);
}

void DevicePage::TakeMacroStoreRead(MacroStoreRead read, MacroStoreShape shape) {
    // Taken before read.macros is moved out below.
    const bool damaged = read.damaged();
    // A list that waits for the macro manager reaches the page's captions once it is handed
    // over; the page names the macros of a list taken now itself.
    TakeDeviceMacros(std::move(read.macros), [page = QPointer<DevicePage>(this)] {
        platform::PostCall(page, [page] {
            if (page)
                page->OnDeviceMacrosChanged();
        });
    });
    if (!damaged) {
        m_macroStoreTold = false;
        return;
    }
    // The open manager writes the store whole on its APPLY; a write-back runs already.
    if (m_macroStoreTold || DeviceMacrosHeld() || IsWorkerRunning(kMacroStoreWorker))
        return;
    // Set before any prompt, so later damaged reads stay silent until a clean read or a failed
    // write-back clears it.
    m_macroStoreTold = true;
    const QString keptPath = KeptMacroStorePath();
    const std::optional<std::vector<DeviceMacro>> kept =
        loadKeptMacroStore(unitFilePath(keptPath, read.serialNumber));
    qCWarning(lcDevicePage) << "damaged macro store:" << kramReadWords(read.read);
    // Nothing usable is kept, so the user is only told how to repair the store through the macro
    // window.
    if (!kept || kept->empty()) {
        platform::prompts().message(
            kramReadWords(read.read) +
                QStringLiteral(" Open the macro window and apply the macros to repair it."),
            platform::PromptButtons::Ok, platform::PromptIcon::Warning);
        return;
    }
    if (platform::prompts().message(MacroStoreRestoreQuestion(read.read, kept->size(), read.serialNumber),
                                    MacroStoreRestoreButtons(read.serialNumber),
                                    platform::PromptIcon::Warning) != platform::PromptAnswer::Yes)
        return;
    // The job captures copies of the target, the kept macros, the shape and the path rather than
    // reading page members from the worker thread.
    RunDeviceJob(
        kMacroStoreWorker,
        [target = m_applicationId, macros = *kept, shape, keptPath](CDeviceUpdate& device,
                                                                    platform::Worker& worker) {
            device.SetTarget(target);
            // Set inside the job, under the channel lock, because the command layer is shared with
            // every other device job.
            device.m_nEraseStep = shape.eraseStep;
            return WriteMacroStore(device, macros, shape.capacity, keptPath, BlockOptionsFor(worker));
        },
        [this, macros = *kept](const BlockResult& written) {
            // Counted for failures and successes alike.
            ++m_macroRestoresEnded;
            if (!written) {
                // Told; the next read that finds the store damaged offers it again.
                m_macroStoreTold = false;
                if (!TellRequestRefused())
                    platform::prompts().message(written.message, platform::PromptButtons::Ok,
                                                platform::PromptIcon::Error);
                return;
            }
            // On success the page takes the macros it wrote, without reading the device again.
            TakeDeviceMacros(macros);
            OnDeviceMacrosChanged();
        });
}

bool DevicePage::IsWorkerRunning(WorkerKind kind) const {
    const auto slot = m_workers.find(kind);
    // A kind counts as running while its thread works and also while its result waits to be
    // applied.
    return slot != m_workers.end() && (slot->second->handOverDue || slot->second->worker.running());
}

int DevicePage::WorkerThreadsMade(WorkerKind kind) const {
    const auto slot = m_workers.find(kind);
    return slot != m_workers.end() ? slot->second->worker.threadsMade() : 0;
}

bool DevicePage::AnyWorkerRunning() const {
    return std::any_of(m_workers.begin(), m_workers.end(), [](const auto& entry) {
        return entry.second->handOverDue || entry.second->worker.running();
    });
}

void DevicePage::EndIdleThreads() {
    for (auto& [kind, slot] : m_workers)
        slot->worker.endThreadIfIdle();
}

int DevicePage::ThreadsHeld() const {
    return static_cast<int>(std::count_if(m_workers.begin(), m_workers.end(), [](const auto& slot) {
        return slot.second->worker.holdsThread();
    }));
}

void DevicePage::StopWorkers() {
    // Raised first, so no job starts and any finished result is dropped before the joins.
    m_stopping.store(true);
    for (auto& [kind, slot] : m_workers)
        slot->worker.cancel();
    for (auto& [kind, slot] : m_workers) {
        slot->worker.join();
        // What is still on its way is dropped.
        slot->handOverDue = false;
    }
}

bool DevicePage::StartFirmwareInfoCheck(std::chrono::milliseconds firstDeadline) {
    const QString path = FirmwareInfoPath();
    // An empty path, or a check that is still running or waiting to be applied, refuses a new
    // check.
    if (path.isEmpty() || IsWorkerRunning(kFirmwareInfoWorker))
        return false;
    const QString serverBase = platform::updateServerBase();
    const QString url = serverBase + path;
    // The page's stop flag doubles as the download's cancel flag, so destroying the window also
    // aborts the download.
    const std::atomic<bool>* stopping = &m_stopping;
    const bool started = RunJob(
        kFirmwareInfoWorker,
        [url, stopping, firstDeadline](platform::Worker&) {
            return fetchFirmwareUpdateInfo(url, stopping, firstDeadline);
        },
        [this, serverBase](const FirmwareInfoFetch& fetch) { ApplyFirmwareInfo(fetch, serverBase); });
    if (started)
        m_infoUrl = url;
    return started;
}

void DevicePage::ApplyFirmwareInfo(const FirmwareInfoFetch& fetch, const QString& serverBase) {
    if (!fetch) {
        // A failed fetch leaves the target and the button as they were; only the error text
        // changes.
        m_lastInfoError = fetch.message();
        qCWarning(lcDevicePage) << "firmware information:" << fetch.message();
        return;
    }
    m_lastInfoError.clear();
    for (const FirmwareInfoProblem& problem : fetch->Problems())
        qCWarning(lcDevicePage) << m_infoUrl << "line" << problem.lineNumber
                                << "passed over:" << problem.reason;
    const std::optional<FirmwareInfoOffer> offer = firmwareOfferFor(
        fetch.value(), ProductId(), m_updateKind, serverBase, m_dataFolder, m_target.dwCurrentVersion);
    if (offer) {
        m_target.strFirmwareUrl = offer->firmwareUrl;
        m_target.strFirmwarePath = offer->firmwarePath;
        OnFirmwareInfo(*offer);
    }
    // The hub is asked for its check even when no line named the product.
    PostToHub(ID_TRAY_SWINFO);
}

void DevicePage::OnFirmwareInfo(const FirmwareInfoOffer& offer) {
    // While an update is pending, versions are not compared; the command is posted so the update
    // runs with the fresh address and path.
    if (m_target.bUpdatePending) {
        m_target.bUpdateAvailable = true;
        if (m_updateCommand != 0)
            platform::PostCommand(this, m_updateCommand);
        return;
    }
    m_target.bUpdateAvailable = offer.newer;
    // Example: current 5, offered 6 gives newer, available 6 and the button shown; offered 5 gives
    // available 0 and the button hidden.
    m_target.dwAvailableVersion = offer.newer ? offer.line.version : 0;
    if (m_updateButton)
        m_updateButton->setVisible(offer.newer);
}

void DevicePage::SetFirmwareUpdateCommand(UINT id) {
    m_updateCommand = id;
    // Both button clicks and posted commands with this id reach RunFirmwareUpdate through this
    // handler.
    m_commands.on(id, [this](UINT) { RunFirmwareUpdate(); });
}

int DevicePage::RunFirmwareUpdate() {
    if (IsFirmwareDialogOpen() || m_stopping.load())
        return -1;
    // Set before the dialog, so an information check that ends meanwhile takes the pending branch
    // of OnFirmwareInfo.
    m_target.bUpdatePending = true;
    auto* dialog = new CUpdate(m_target, this);
    dialog->m_nUpdateKind = m_updateKind;
    dialog->m_dwDeviceId = m_applicationId;
    // While the QPointer holds the dialog, IsFirmwareDialogOpen is true and link reports are held
    // back.
    m_firmwareDialog = dialog;
    const QPointer<DevicePage> alive(this);
    const int result = dialog->DoModal();
    // The hub may have ended the program while the dialog ran.
    if (!alive)
        return -1;
    // Deleting the dialog clears the QPointer, so the ReportLink below is no longer held back.
    delete m_firmwareDialog.data();
    m_target.bUpdatePending = false;
    qCInfo(lcDevicePage) << windowTitle() << "firmware dialog ended with" << result;
    if (m_updateButton)
        m_updateButton->setVisible(result != static_cast<int>(IDOK));
    ReportLink(false);
    OnFirmwareUpdateEnded(result);
    return result;
}

void DevicePage::PostToHub(UINT id) {
    // The hub is the page's parent widget.
    platform::PostCommand(parentWidget(), id);
}
