#pragma once

#include "controls/draw_text.h"
#include "controls/ui/shown_picture.h"
#include "devicepage/ui/device_page.h"
#include "mouse/mouse_model_params.h"
#include "mouse/mouse_settings.h"
#include "mouse/profile_table.h"
#include "mouse/settings_by_page.h"
#include "platform/desktop_mouse_settings.h"
#include "platform/program_version.h"
#include "platform/result.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

class CGdipButton;
class QWidget;
class MouseStatusPage;
class MouseSuperspeedPage;
class MouseAdvancedPage;
class MouseColorPage;
class MouseButtonPage;
class MouseUpdatePage;
struct MouseRead;
struct MouseWritten;
struct MouseWriteFault;

// A mouse's main window, one code for every family with the family's MouseModelParams: six
// tab pages, the settings records and their change tracking, reading the mouse, Apply,
// profiles 1 to 3 with LOAD and SAVE, and Default. Every exchange with the mouse runs as a
// device job on the family's command layer; the window's records change only on the
// user-interface thread, when a job hands back what the mouse holds.
class MouseModelDlg : public DevicePage {
    Q_OBJECT
public:
    // The tabs' captions.
    static constexpr FontCell kTabCaptionFont{16, 700, "Arial"};
    // Window timers.
    static constexpr UINT IDT_READDATA_RETRY = 106;
    static constexpr UINT IDT_REDETECT = 110;
    static constexpr UINT IDT_SETTINGS_RETRY = 111;
    static constexpr UINT IDT_STATUS_POLL = 112;
    static constexpr UINT IDT_DPI_STATE = 113;
    static constexpr int kProgramVersion = PROGRAM_VERSION;
    // Drawn behind the profile buttons on every tab but Update.
    static constexpr UINT kProfileStripPicture = 630;
    static constexpr WorkerKind kDeviceWorker = kFirstPageWorker;
    static constexpr WorkerKind kPollWorker = kFirstPageWorker + 1;
    static constexpr WorkerKind kProbeWorker = kFirstPageWorker + 2;
    static constexpr WorkerKind kBannerWorker = kFirstPageWorker + 11;

    MouseModelDlg(const MouseModelParams& params, QWidget* hub);
    ~MouseModelDlg() override;

    const MouseModelParams& Params() const { return m_params; }
    DWORD Tag() const { return ProfileTag(HID_VID, m_params.productId); }

    // The records: what the pages show, what they changed, what is to be applied, what the
    // mouse's working slot holds.
    const MouseSettings& LoadedSettings() const { return m_loaded; }
    MouseSettings& EditedSettings() { return m_edited; }
    const MouseSettings& PendingSettings() const { return m_pending; }
    const MouseSettings& DeviceSettings() const { return m_device; }
    // The whole table as last read or written (also by an earlier run, from the data
    // folder); never a table that a cut write left behind. nullopt before a whole read.
    const std::optional<ProfileTable>& TableImage() const { return m_table; }
    // The owner id of that table, when it names one.
    std::optional<DeviceId> KeptOwner() const;
    // As if no whole table had been read yet, here or in an earlier run.
    void ForgetTableForTesting() { m_table.reset(); }
    // Reads that found the table cut by a write that did not end.
    int DamagedReads() const { return m_damagedReads; }

    int PageIndex() const { return m_pageIndex; }
    int ActiveProfile() const { return m_activeProfile; }
    DWORD FirmwareVersion() const { return m_firmwareVersion; }
    bool IsProfileLoading() const { return m_profileLoading; }
    bool IsBootloaderForModel() const { return m_bootLoaderForModel; }
    int ProbeRuns() const { return m_probeRuns; }
    // Reads that reached their end, and device writes that did.
    int ReadsDone() const { return m_readsDone; }
    // Reads that asked for the device macros: at opening and arrival, and for the Button
    // page; never on a mouse without device macros.
    int MacroReadsDone() const { return m_macroReadsDone; }
    int WritesDone() const { return m_writesDone; }
    // Ticks of the DPI-stage poll's timer, also those that asked nothing.
    int DpiStateTicks() const { return m_dpiStateTicks; }
    // Ticks of the Status tab's poll timer, also those that asked nothing.
    int StatusPollTicks() const { return m_statusPollTicks; }
    // A job on the mouse runs, or a read is being taken into the pages.
    bool IsBusy() const { return IsWorkerRunning(kDeviceWorker) || m_takingRead; }

    platform::DesktopMouseValues& WantedDesktopValues() { return m_wanted; }
    const platform::DesktopMouseValues& CurrentDesktopValues() const { return m_current; }

    // Every page control calls this after it changed EditedSettings or the wanted values.
    void OnSettingsChanged();
    // The commit of the DPI edits that Apply and SAVE make first.
    void CommitDpiEdits();

    // A page is made when first needed: only the one shown first is made with the window, the
    // others after its first paint, unless something needs them sooner.
    QWidget* Page(int pageIndex);
    MouseStatusPage* StatusPage();
    MouseSuperspeedPage* SuperspeedPage();
    MouseAdvancedPage* AdvancedPage();
    MouseColorPage* ColorPage();
    MouseButtonPage* ButtonPage();
    MouseUpdatePage* UpdatePage();
    // The banner probe's answer: the maker's web server could be reached.
    bool IsServerReachable() const { return m_serverReachable; }
    bool IsBannerProbed() const { return m_bannerProbed; }
    CGdipButton* CommandButton(UINT id) const;

    // The hub's check once after creating the window (ProbeDevice): which tab it starts on.
    void Probe();

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(UINT id) override;
    std::vector<OwnInterface> OwnInterfaces() const override;
    QString FirmwareInfoPath() const override;
    void OnLinkChanged(const LinkChange& change) override;
    void OnFirmwareInfo(const FirmwareInfoOffer& offer) override;
    void OnFirmwareUpdateEnded(int result) override;
    void OnDeviceMacrosChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The tab page in page slot pageIndex of the hub; nothing when the slot is empty.
    static void RunProbe(int pageIndex);

private:
    void BuildPages();
    CGdipButton* AddButton(UINT id, UINT face, UINT checkedFace, QRect where);
    void OnTab(int pageIndex);
    void OnBnClickedUpdateData();
    void RedetectDevice();
    void OnBnClickedReadData();
    void ApplyRead(const ::Result<MouseRead>& read);
    // lookForChanges: the Status tab's refresh applies what differs from the mouse.
    void RefreshPages(bool lookForChanges = true);
    // superspeedPoll: the Superspeed page's poll, whose first tick after a refresh and every
    // stage change look for changes; the other reads only show the stage.
    void ReadCurrentDpiStage(bool superspeedPoll);
    // The Superspeed and Color pages show the mouse's current DPI stage.
    static bool ShowsDpiStage(int pageIndex);
    // A refresh of the page reads the mouse's current DPI stage with it (the Status page's
    // DPI line names it too).
    static bool RefreshReadsDpiStage(int pageIndex);
    // Shows the mouse's stage on the pages; it goes into LoadedSettings only.
    void ShowLiveDpiStage(std::optional<DWORD> stage);
    // The refreshes whose pages take the mouse's stage into the record they show, before it
    // becomes the edited one: the Superspeed page's, and every page's during a LOAD on the
    // Status tab.
    bool RefreshTakesDpiStage() const;
    // The kept table a write or a LOAD may restore a cut table from: none while the mouse read
    // may be another one whose restore the user has not agreed to.
    std::optional<ProfileTable> KeptForWrites() const;
    // The question whether a table that may be another mouse's goes over this one's.
    void AskToRestore();
    void OnFirmwareVersionRead(std::optional<DWORD> version);
    // OnSettingsChanged without the user: a refresh, a poll, the retry timer.
    void LookForChanges();
    void OnBnClickedApplyState();
    void EnableApply(bool enable);
    void OnBnClickedApply();
    void ApplyDesktopValues();
    void OnProfile(int profile);
    void OnBnClickedLoad();
    void OnBnClickedSave();
    void OnBnClickedDefault();
    void ResetDesktopValues();
    void FinishWrite(const ::Result<MouseWritten, MouseWriteFault>& outcome);
    void KeepTable(const ProfileTable& table);
    void EnableDeviceControls(bool enable);
    void MarkProfileButtons();
    void ShowLoadSave();
    // Runs a job on the mouse's device worker. A record it brings back keeps what the pages
    // changed from editsSince, noted at its start: the pages' record for a write or a LOAD,
    // which keeps what was changed while it ran.
    template <class Work, class Apply>
    bool RunMouseJob(Work work, Apply apply, const MouseSettings& editsSince) {
        const bool started = RunDeviceJob(kDeviceWorker, std::move(work), std::move(apply));
        if (started) {
            m_editsSince = editsSince;
            m_userChangesAtJob = m_userChanges;
        }
        return started;
    }
    // A record a job brought, with the pages' changes from the job's editsSince over it.
    MouseSettings WithEditsKept(const MouseSettings& brought) const;
    // Shows brought (the record a job handed back) on the pages with the pages' changes kept
    // over it (WithEditsKept); those go to the mouse as any change does. liveStage: the stage
    // the refresh read (RefreshTakesDpiStage), taken before the pages' record is made.
    void ShowBrought(MouseSettings brought, bool lookForChanges = true,
                     std::optional<DWORD> liveStage = std::nullopt);
    // A device command that finds the mouse's worker busy runs once it is free.
    bool DeferWhileBusy(UINT id);
    void RunDeferred();

    const MouseModelParams& m_params;
    MouseSettings m_loaded = initialLoadedSettings();
    MouseSettings m_edited = initialLoadedSettings();
    MouseSettings m_pending = initialLoadedSettings();
    MouseSettings m_device = initialLoadedSettings();
    MouseSettings m_editsSince = initialLoadedSettings();
    // Set when a write stopped midway: the working slot is not what m_device says.
    bool m_deviceUnknown = false;
    // Set when a write failed: no difference is written until the user changes something,
    // loads a profile or the mouse is read again.
    bool m_applyHeld = false;
    // An APPLY is posted and has not run yet.
    bool m_applyPosted = false;
    // The user's changes (OnSettingsChanged), and their count when the running job started.
    int m_userChanges = 0;
    int m_userChangesAtJob = 0;
    std::optional<ProfileTable> m_table;
    QString m_keptTablePath;
    // The serial number of the mouse read last (empty: it has none).
    QString m_unitSerialNumber;
    int m_damagedReads = 0;
    // Set while a read's result is taken into the pages (IsBusy).
    bool m_takingRead = false;
    // The mouse left since the last read: the next one may be another mouse.
    bool m_unreadArrival = false;
    // The restore of a cut table from a kept one that may be another mouse's: asked and not
    // answered yet, or declined for this connection.
    bool m_restoreAsked = false;
    bool m_restoreDeclined = false;
    // Set by a No to that restore: nothing looks for changes until the user's next change.
    bool m_quietAfterNo = false;
    // The table of the last write whose pieces all went and whose commit the mouse did not
    // answer: a read that finds it whole is not a cut table.
    std::optional<ProfileTable> m_uncommittedTable;
    // The table the asked restore writes.
    std::optional<ProfileTable> m_askedRestore;
    // The Superspeed poll's next tick is its first after a refresh.
    bool m_firstSuperspeedTick = false;
    platform::DesktopMouseValues m_current;
    platform::DesktopMouseValues m_wanted;

    int m_pageIndex = MOUSE_PAGE_STATUS;
    int m_activeProfile = 1;
    DWORD m_firmwareVersion = 0;
    bool m_profileLoading = false;
    bool m_bootLoaderForModel = false;
    int m_probeRuns = 0;
    int m_readsDone = 0;
    int m_macroReadsDone = 0;
    // The next read also reads the device macros into theDeviceMacros.
    bool m_macrosWanted = false;
    int m_writesDone = 0;
    int m_dpiStateTicks = 0;
    int m_statusPollTicks = 0;
    std::vector<UINT> m_deferred;
    ShownPicture m_background{this};
    ShownPicture m_profileStrip{this, kProfileStripPicture};

    bool m_serverReachable = false;
    bool m_bannerProbed = false;
    bool m_updateOnTab = false;
    std::shared_ptr<std::atomic<bool>> m_bannerCancel = std::make_shared<std::atomic<bool>>(false);
    // By page index; a page not made yet is null.
    std::array<QWidget*, 6> m_pages{};
    std::array<CGdipButton*, 6> m_tabs{};
    std::array<CGdipButton*, 3> m_profiles{};
};
