#pragma once

#include "device/block_transfer.h"
#include "device/firmware_update_target.h"
#include "device/kept_macro_store.h"
#include "device/ui/update_dialog.h"
#include "devicepage/device_channel.h"
#include "devicepage/firmware_info_check.h"
#include "devicepage/link_state.h"
#include "platform/ui/command_dialog.h"
#include "platform/worker.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QPointer>
#include <QString>

// How a page's link state moved. initial: the first report, made once after the window
// was created, with the state found then (previous is Absent).
struct LinkChange {
    LinkState previous = LinkState::Absent;
    LinkState now = LinkState::Absent;
    bool initial = false;
};

// The base every model page stands on: the page's device (its application id, boot-loader
// ids and command layer), the link state of that device, the page's workers, the
// firmware-information check, the hand-over to the firmware-update dialog, the data folder
// and the posts to the hub. A page keeps its own ids, timers, texts and windows; it fills in
// the contract below.
//
// Threads: everything here runs on the user-interface thread, except the work functions
// given to RunJob and RunDeviceJob.

class DevicePage : public platform::CommandDialog {
    Q_OBJECT
public:
    // A page's kinds of worker; at most one worker of each kind runs at a time. The base's
    // own kind is kFirmwareInfoWorker; a page numbers its own from kFirstPageWorker.
    using WorkerKind = int;
    static constexpr WorkerKind kFirmwareInfoWorker = 0;
    static constexpr WorkerKind kMacroStoreWorker = -1;
    static constexpr WorkerKind kFirstPageWorker = 1;

    // applicationId and updateKind are the page's (the kind CUpdate is given). The page's
    // boot-loader ids follow from the kind: the Nano100 boot loader for the kinds written
    // through it, 0x060B:0x2320 and 0x0483:0x2320 for the others. channel: a command layer
    // shared with other windows (a mouse family's); null: the page has its own.
    DevicePage(DeviceId applicationId, int updateKind, QWidget* hub, DeviceChannel* channel = nullptr);
    ~DevicePage() override;

    DeviceId ApplicationId() const { return m_applicationId; }
    WORD ProductId() const { return deviceProductId(m_applicationId); }
    int UpdateKindOf() const { return m_updateKind; }
    const std::vector<DeviceId>& BootLoaderIds() const { return m_bootLoaderIds; }

    // The link state of the page's own device, valid once the window was created.
    LinkState Link() const { return m_tracker ? m_tracker->State() : LinkState::Absent; }
    bool IsConnected() const { return Link() == LinkState::Application; }

    // The page's command layer. Its users take its lock; RunDeviceJob does that.
    DeviceChannel& Channel() { return *m_channel; }

    // ---- Workers. A job's work function runs on a worker thread and works on what it was
    // given and on the page's command layer only; it hands its result back by returning it.
    // The apply function then runs on the user-interface thread, after the worker has ended
    // (so it may start the next job of the same kind), and only while the page lives and
    // has not been destroyed. work takes the worker (for cancelled() and post()); a device
    // job also takes the command layer, whose lock it holds for the whole job, so device
    // jobs of different kinds take turns. work, apply and the result are copied, so they are
    // copyable. Returns false, and runs nothing, while a job of that kind runs or after
    // the window was destroyed. A job counts as running until its apply function starts:
    // a page that sees its worker free has its result already.
    template <class Work, class Apply>
    bool RunJob(WorkerKind kind, Work work, Apply apply) {
        const std::atomic<bool>* stopping = &m_stopping;
        bool* handOverDue = HandOverFlag(kind);
        return StartWorker(kind, [stopping, handOverDue, work = std::move(work),
                                  apply = std::move(apply)](platform::Worker& worker) mutable {
            HandOver(worker, stopping, handOverDue, apply, [&] { return work(worker); });
        });
    }
    // After a device job's apply function, a device that could not be opened is told
    // (TellOpenRefused).
    template <class Work, class Apply>
    bool RunDeviceJob(WorkerKind kind, Work work, Apply apply) {
        const std::atomic<bool>* stopping = &m_stopping;
        bool* handOverDue = HandOverFlag(kind);
        DeviceChannel* channel = m_channel;
        auto applyAndTell = [page = QPointer<DevicePage>(this),
                             apply = std::move(apply)](auto&&... result) mutable {
            apply(std::forward<decltype(result)>(result)...);
            if (page && !page->m_stopping.load())
                page->TellOpenRefused();
        };
        return StartWorker(kind, [stopping, handOverDue, channel, work = std::move(work),
                                  apply = std::move(applyAndTell)](platform::Worker& worker) mutable {
            HandOver(worker, stopping, handOverDue, apply, [&] {
                const std::lock_guard lock(channel->lock);
                return work(channel->deviceUpdate, worker);
            });
        });
    }
    // Block transfer options for a job's worker: a cancelled worker stops a read there and a
    // write before its first packet.
    static BlockOptions BlockOptionsFor(const platform::Worker& worker) {
        BlockOptions options;
        options.cancelled = [&worker] { return worker.cancelled(); };
        return options;
    }
    bool IsWorkerRunning(WorkerKind kind) const;
    bool AnyWorkerRunning() const;
    // Threads the worker of a kind has made: jobs that follow each other share one.
    int WorkerThreadsMade(WorkerKind kind) const;
    // Ends the threads of the workers that wait for a job, for a page put away in the tray;
    // a job that runs keeps its thread until it ends. The next job makes a new one.
    void EndIdleThreads();
    // Threads the page's workers hold now, running a job or waiting for one.
    int ThreadsHeld() const;
    // Cancels every worker and waits for it; their results are dropped. DestroyWindow and
    // the destructor do this; a page whose jobs use its own members calls it from its own
    // destructor, before those members go.
    void StopWorkers();

    // ---- A device that is there but may not be opened (no permission on its node).
    // The reason, in words the user can act on, while the last open of the page's device was
    // refused; empty otherwise.
    QString OpenRefusedText() const;
    // Tells OpenRefusedText, once for each device node in a run; true while the device
    // cannot be opened (also when it was told before), so that a page says nothing else.
    bool TellOpenRefused();
    // The same for a read or write the user asked for: after the first time, one sentence
    // that begins with outcome (by default: nothing was read or written) tells it again.
    bool TellRequestRefused(const QString& outcome = {});

    // ---- Firmware information and update.
    // The fields CUpdate reads and writes; the check fills the address and path.
    FirmwareUpdateTarget& UpdateTarget() { return m_target; }
    const FirmwareUpdateTarget& UpdateTarget() const { return m_target; }

    // Downloads and reads the page's FirmwareUpdateInfo on the kFirmwareInfoWorker worker;
    // then OnFirmwareInfo runs with the page's line, and the hub is asked for its program
    // update check (ID_TRAY_SWINFO). A failed download changes nothing and tells nobody
    // (LastFirmwareInfoError says why). False when a check runs already or the page has no
    // FirmwareInfoPath. firstDeadline: how soon the server must start to answer.
    bool StartFirmwareInfoCheck(std::chrono::milliseconds firstDeadline = std::chrono::seconds(60));
    // The address of the last check's file; why the last check failed (empty: it did not).
    const QString& InfoUrl() const { return m_infoUrl; }
    const QString& LastFirmwareInfoError() const { return m_lastInfoError; }

    // The firmware-update command: clicking the update button, or posting the command,
    // runs RunFirmwareUpdate. The base posts it itself when the check finds the page's line
    // while an update is pending.
    void SetFirmwareUpdateCommand(UINT id);
    UINT FirmwareUpdateCommand() const { return m_updateCommand; }
    // The button the check shows when a newer firmware is offered; it stays shown after a
    // firmware dialog that did not complete, for a retry.
    void SetFirmwareUpdateButton(QWidget* button) { m_updateButton = button; }
    QWidget* FirmwareUpdateButton() const { return m_updateButton; }

    // Runs CUpdate for the page's device with UpdatePending set, modally. Whatever its
    // result, UpdatePending is cleared afterwards, so a failed update never starts itself
    // again; link changes during the dialog reach the page once it has ended, as one change
    // from what the page saw before to the state then. Then OnFirmwareUpdateEnded. Returns
    // the dialog's result, or -1 when one runs already or the page went away meanwhile.
    int RunFirmwareUpdate();
    bool IsFirmwareDialogOpen() const { return !m_firmwareDialog.isNull(); }
    // The dialog while it runs.
    CUpdate* FirmwareDialog() const { return m_firmwareDialog; }

    // The program's data folder, made when the page was built.
    const QString& DataFolder() const { return m_dataFolder; }

    // ---- The device's macro store, for the pages whose device has one.
    // Where its last whole state is kept (kept_macro_store.h).
    QString KeptMacroStorePath() const;
    // Its size from 0x10000 and erase block, for a write.
    struct MacroStoreShape {
        UINT capacity = 0;
        UINT eraseStep = 0;
    };
    // A read of the store, made by a device job, on the user-interface thread: its list
    // becomes theDeviceMacros (TakeDeviceMacros: after the macro manager closes, when it is
    // open, and OnDeviceMacrosChanged then runs). A damaged store is told once (again only
    // after a read that was not damaged), unless the manager has it; when a whole store is
    // kept, the user is offered to have it written back, on the kMacroStoreWorker worker.
    // OnDeviceMacrosChanged then runs.
    void TakeMacroStoreRead(MacroStoreRead read, MacroStoreShape shape);
    // Writes back that ended; whether the last went through.
    int MacroStoreRestoresEnded() const { return m_macroRestoresEnded; }

    // Posts a command to the hub, the page's parent: IDC_HUB_TO_TRAY, ID_TRAY_EXIT or
    // ID_TRAY_SWINFO.
    void PostToHub(UINT id);

protected:
    // ---- The page's contract.

    // Which interfaces of the application id are the page's own. Called once, when the
    // window is created. The default: kKeyboardInterfaces (MI_00, MI_01), the keyboards' and
    // keypads'; the mouse windows return kMouseInterfaces.
    virtual std::vector<OwnInterface> OwnInterfaces() const { return kKeyboardInterfaces; }

    // Where on the update server the page's FirmwareUpdateInfo file lies, a path from "/";
    // the server's base address goes in front of it. Empty: the page checks for nothing.
    virtual QString FirmwareInfoPath() const = 0;

    // The page's device changed its link state, or (change.initial) the window was just
    // created. Only the page's own interfaces and the boot loaders of its ids count: another
    // device coming or going never calls this. A boot loader may hold another device of the
    // same boot-loader ids; the page reads its id block (a device job) to know. Never called
    // while the firmware dialog runs. The default does nothing.
    virtual void OnLinkChanged(const LinkChange& change) { (void)change; }

    // The check found the page's line; UpdateTarget's firmware address and path are set to
    // it. The default: with UpdatePending set, the update is marked available and the
    // firmware-update command is posted to the page; otherwise a newer version becomes the
    // available version and shows the update button, and an equal or older one clears both.
    // A page that does otherwise (the mice) overrides it.
    virtual void OnFirmwareInfo(const FirmwareInfoOffer& offer);

    // The firmware dialog ended with result (IDOK after a completed update); UpdatePending
    // is clear already. The base has hidden the update button after IDOK and shown it after
    // anything else. Here the page reads the new version, reloads or repaints as it needs. The
    // default does nothing.
    virtual void OnFirmwareUpdateEnded(int result) { (void)result; }

    // theDeviceMacros changed without the page's doing: the kept store was written back, or
    // the page's read that waited for the macro manager was handed over at its close. The
    // page names the macros on its keys again. Default: nothing.
    virtual void OnDeviceMacrosChanged() {}

    // A page's OnInitDialog calls this first: the base starts following the device here,
    // and reports the state found with OnLinkChanged once the page's OnInitDialog is done.
    bool OnInitDialog() override;
    // Stops following the device and stops the workers; a page that overrides it calls it.
    void OnDestroy() override;

private:
    // Runs the work and leaves its result for the user-interface thread; the page is alive
    // when a finished worker's call runs, and stopping tells whether it was destroyed. The
    // worker ends before its call runs: handOverDue, touched on the user-interface thread
    // only, keeps the kind busy until then.
    template <class Apply, class Compute>
    static void HandOver(platform::Worker& worker, const std::atomic<bool>* stopping, bool* handOverDue,
                         Apply& apply, Compute compute) {
        using Result = decltype(compute());
        if constexpr (std::is_void_v<Result>) {
            compute();
            worker.finish([stopping, handOverDue, apply = std::move(apply)]() mutable {
                *handOverDue = false;
                if (!stopping->load())
                    apply();
            });
        } else {
            Result result = compute();
            worker.finish(
                [stopping, handOverDue, apply = std::move(apply), result = std::move(result)]() mutable {
                    *handOverDue = false;
                    if (!stopping->load())
                        apply(std::move(result));
                });
        }
    }

    struct WorkerSlot;
    WorkerSlot& Slot(WorkerKind kind);
    bool* HandOverFlag(WorkerKind kind);
    bool StartWorker(WorkerKind kind, std::function<void(platform::Worker&)> job);
    void OnDeviceNode(const DeviceNode& node, bool arrived);
    void ReportLink(bool initial);
    void ApplyFirmwareInfo(const FirmwareInfoFetch& fetch, const QString& serverBase);
    void StopFollowing();

    const DeviceId m_applicationId;
    const int m_updateKind;
    const std::vector<DeviceId> m_bootLoaderIds;
    const QString m_dataFolder;
    std::unique_ptr<DeviceChannel> m_ownChannel;
    DeviceChannel* m_channel;
    std::optional<LinkTracker> m_tracker;
    LinkState m_reported = LinkState::Absent;
    bool m_initialReported = false;
    bool m_following = false;

    FirmwareUpdateTarget m_target;
    QString m_infoUrl;
    QString m_lastInfoError;
    UINT m_updateCommand = 0;
    QPointer<QWidget> m_updateButton;
    QPointer<CUpdate> m_firmwareDialog;
    bool m_macroStoreTold = false;
    int m_macroRestoresEnded = 0;

    // Set when the window is destroyed: no job starts, results are dropped, downloads stop.
    std::atomic<bool> m_stopping{false};
    // Last: the workers end before anything they use goes.
    std::map<WorkerKind, std::unique_ptr<WorkerSlot>> m_workers;
};
