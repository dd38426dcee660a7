#pragma once

#include "device/device_update.h"
#include "device/firmware_step.h"
#include "device/firmware_update_target.h"
#include "platform/ui/command_dialog.h"
#include "platform/worker.h"

#include <atomic>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

class CTextProgressCtrl;
class QLabel;
class QPushButton;

// The modal dialog through which a page installs device firmware: it downloads the file
// (or takes a local one), checks it against the page's device, hands the device to its boot
// loader, writes the application image, waits for the device to come back and only then
// writes the new version into the page's fields. Device work runs on one worker at a time.
//
// DoModal gives IDOK only after a completed update; every failure is shown in the status
// line with a Close button, and the dialog then ends with IDCANCEL.
class CUpdate : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 158;
    static constexpr UINT IDC_STATUS = 1001;
    static constexpr UINT IDC_PROGRESS = 1002;
    static constexpr UINT IDC_OPEN = 1095;
    static constexpr UINT IDC_START = 4;
    static constexpr UINT IDC_DOWNLOAD = 5;

    static constexpr UINT IDT_FWU_START = 101;
    static constexpr UINT IDT_FWU_VERSION = 102;
    static constexpr UINT IDT_FWU_CLOSE = 103;
    // Bounds on waiting for the device: for its boot loader, and for its return.
    static constexpr UINT IDT_FWU_BOOT_WAIT = 104;
    static constexpr UINT IDT_FWU_RETURN_WAIT = 105;
    static constexpr int kStartDelayMs = 5000;
    static constexpr int kVersionDelayMs = 3000;
    static constexpr int kCloseDelayMs = 5000;
    static constexpr int kBootWaitMs = 60000;
    static constexpr int kReturnWaitMs = 60000;

    // The page's fields outlive the dialog; the dialog writes them only after success.
    explicit CUpdate(FirmwareUpdateTarget& target, QWidget* parent = nullptr);
    ~CUpdate() override;

    int m_nUpdateKind = 0;
    DeviceId m_dwDeviceId = 0;

    bool OnCommand(UINT id) override;
    // An interface arrived: its name carries "VID_xxxx&PID_xxxx&MI_xx" in upper case.
    void HandleDeviceArrival(const QString& name);

    QString StatusText() const;
    // Every text the status line showed, oldest first.
    const QStringList& StatusHistory() const { return m_statusHistory; }
    bool Failed() const { return m_bFailed; }
    CTextProgressCtrl& Progress() const { return *m_Progress; }
    QPushButton& CloseButton() const { return *m_Close; }

protected:
    bool OnInitDialog() override;
    void OnTimer(UINT id) override;
    void OnDestroy() override;

private:
    struct LoadOutcome {
        FirmwareStep step;
        WORD vendorId = 0;
        WORD productId = 0;
    };
    enum class FlashOutcome { Written, NoBootLoader, Failed };

    void OnDownload();
    void OnStart();
    void OnOpen();

    // Starts a job on the dialog's worker; device work is refused while other device work
    // runs or the dialog closes. Jobs hand their last result over with finish(), so that
    // result may start the next job.
    void StartJob(platform::WorkerGuard& guard, bool deviceWork, std::function<void(platform::Worker&)> job);
    void LoadFile(const QString& path);
    // Worker side: the checks of the file against the device, then the hand-over.
    LoadOutcome LoadOnWorker(const QString& path);
    FirmwareStep CheckFileForDevice(const QString& path, WORD& vendorId, WORD& productId);
    void OnFileLoaded(const LoadOutcome& outcome);
    // why: the status line's text; told: what the user is told in message boxes first.
    FlashOutcome FlashFirmware(platform::Worker& worker, WORD vendorId, WORD productId, QString& why,
                               QStringList& told);
    void OnFlashDone(FlashOutcome outcome, const QString& why, const QStringList& told);
    void StartVersionRead();
    void ReadVersion(platform::Worker& worker);
    void ShowVersion(DWORD version);
    // After the device's return: the update completes only when it runs the version named.
    void JudgeVersion(const ::Result<DWORD>& version);

    bool BootLoaderPresent() const;
    // The boot loader 0x0483:0x2320: a device may wait in it, but no writer uses it.
    DeviceId UnwrittenBootLoaderId() const;
    void SetStatus(const QString& text);
    // The status line takes the lines its text needs; the buttons and the window follow it.
    void FitStatus();
    void Fail(const QString& why);
    bool SetTimerChecked(UINT id, int periodMs);

    FirmwareUpdateTarget& m_target;
    CDeviceUpdate m_DeviceUpdate;
    CTextProgressCtrl* m_Progress = nullptr;
    QLabel* m_Status = nullptr;
    std::vector<QPushButton*> m_buttons;
    QPushButton* m_Close = nullptr;
    QStringList m_statusHistory;

    // Written on the user-interface thread, except the two the writer sets before its reset.
    bool m_bFileLoaded = false;
    std::atomic<bool> m_bUpdateDone{false};
    std::atomic<bool> m_bProgressFull{false};
    bool m_bFlashStarted = false;
    bool m_bVersionPending = false; // the device is back, the write's job has not yet ended
    bool m_bReturned = false;       // the device came back after the write; its version is not yet read
    bool m_bCompleted = false;      // the device runs the new version and the page's fields were written
    bool m_bCloseDue = false;       // the close timer ran out before the version was known
    bool m_bFailed = false;
    WORD m_usSufVID = 0;
    WORD m_usSufPID = 0;
    QString m_strFirmwareUrl;
    QString m_strFirmwarePath;
    QString m_strMi00Path;
    QString m_strMi01Path;
    std::atomic<bool> m_cancelDownload{false};
    // Idle, device work under way (the dialog cannot be closed), or closing (no device work
    // may start). The download's worker moves it from idle to device work itself.
    enum Busy { kIdle, kDeviceWork, kClosing };
    std::atomic<int> m_busy{kIdle};
    void DeviceWorkDone();
    // Last: it is stopped before anything it uses goes away.
    platform::Worker m_worker;
};
