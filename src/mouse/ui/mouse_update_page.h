#pragma once

#include "controls/ui/shown_picture.h"
#include "devicepage/ui/device_page.h"
#include "mouse/mouse_firmware_update.h"
#include "platform/commands.h"

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QTimer>
#include <QWidget>

class CGdipButton;
class CTextProgressCtrl;
class CUpateInfo;
class MouseModelDlg;
class QLineEdit;

// The Update tab of every mouse window, one code with the model's values: a ".suf" file
// chosen with OPEN is checked against the mouse, the mouse gets its boot-loader area checked
// and restarts into its boot loader, the firmware is written there and the mouse is followed
// back into its application. Download hands a newer firmware on
// the update server to the window's firmware-update dialog.
//
// Every end of an update, good or bad, leaves the popup with its OK button, OPEN enabled and
// nothing running; a failed update is never started again by itself.
//
// Service commands, reached only by their ids: CHECK reads the written firmware back through
// the boot loader and compares it with the chosen file, APROM sends the boot loader's mouse
// into its application, LDROM holds the mouse in its boot loader, and OPENENABLE re-reads the
// mouse as after its return.
class MouseUpdatePage : public QWidget, public platform::CommandReceiver {
    Q_OBJECT
public:
    // Command ids of the page's controls.
    static constexpr UINT IDC_UPD_UPDATE = 4;
    static constexpr UINT IDC_UPD_OPEN = 5;
    static constexpr UINT IDC_UPD_OPENENABLE = 6;
    static constexpr UINT IDC_UPD_DOWNLOAD = 8;
    static constexpr UINT IDC_UPD_CHECK = 12;
    static constexpr UINT IDC_UPD_APROM = 1166;
    static constexpr UINT IDC_UPD_LDROM = 1167;
    static constexpr UINT IDC_UPD_FILENAME = 1336;
    static constexpr UINT IDC_UPD_PROGRESS = 1334;
    // Faces: Update and Download, the two while they wait, and OPEN.
    static constexpr UINT kUpdateFace = 315;
    static constexpr UINT kWaitingFace = 316;
    static constexpr UINT kOpenFace = 317;
    static constexpr UINT IDT_BOOT_WAIT = 101;
    static constexpr UINT IDT_DEVICE_BACK = 102;
    static constexpr int kBootWaitMs = 5000;
    static constexpr int kDeviceBackMs = 3000;
    // How long the mouse may take for a restart before the page gives up waiting.
    static constexpr int kRestartPatienceMs = 60000;
    static constexpr DevicePage::WorkerKind kUpdateWorker = DevicePage::kFirstPageWorker + 10;

    explicit MouseUpdatePage(MouseModelDlg& owner);
    ~MouseUpdatePage() override;

    void OnBnClickedOpen();
    void OnBnClickedUpdate();
    void OnBnClickedDownload();
    void OnBnClickedOpenEnable();
    void OnBnClickedCheck();
    void SetReset();
    void BootHold();
    // The window's firmware-update dialog ended with result.
    void OnFirmwareDialogEnded(int result);
    // From the window: its mouse changed its link state.
    void OnLinkChanged(const LinkChange& change);
    // Download shown when the update server knows a newer firmware than the mouse's.
    void ShowDownloadButton();

    bool IsUpdateInProgress() const { return m_inProgress; }
    // The boot loader is there and the write starts when the pause before it ends.
    bool IsWaitingToFlash() const { return m_bootWait.isActive(); }
    bool IsFileAccepted() const { return m_fileAccepted; }
    const QString& FilePath() const { return m_filePath; }
    bool HasNewerFirmware() const { return m_newerFirmware; }
    bool IsDownloadPending() const { return m_downloadPending; }
    // Whole updates that reached their end, good or bad.
    int UpdatesEnded() const { return m_updatesEnded; }
    bool LastUpdateSucceeded() const { return m_lastSucceeded; }
    int ProgressStage() const { return m_progressStage; }
    // The highest percent the last write reached.
    int HighestProgress() const { return m_highestPercent; }
    // Read-back checks that ended, and the last one's result.
    int ChecksEnded() const { return m_checksEnded; }
    std::optional<MouseReadBack> LastCheck() const { return m_lastCheck; }
    CUpateInfo* Popup() const { return m_popup; }
    CGdipButton* Button(UINT id) const;
    QLineEdit* FileNameEdit() const { return m_fileName; }
    CTextProgressCtrl* ProgressBar() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CGdipButton* AddButton(UINT id, UINT face, UINT checkedFace, QRect where);
    void RunServiceJob(std::function<void(CDeviceUpdate&)> work);
    // The file dialog and the file's check; true with an accepted file.
    bool BrowseSufFile();
    // Reads and checks a firmware file; a refused one is told in the popup.
    bool LoadFile(const QString& path);
    void CheckEnded(MouseReadBack result);
    void StartPrepare();
    void OnPrepared(const MousePrepareOutcome& outcome);
    void StartFlash();
    void OnFlashed(const MouseFlashOutcome& outcome);
    void OnProgress(int percent);
    void Completed();
    void EndUpdate(const QString& message);
    // Update (the same file again) beside OPEN, or OPEN alone.
    void ShowRetry(bool retry);
    // Download while an update runs, or offered when the server knows a newer firmware.
    void SetDownloadWaiting(bool waiting);
    void ForgetFile();
    void OnDeviceBack();
    void InvalidateVersionArea();
    QRect ProgressPictureRect() const;

    MouseModelDlg& m_owner;
    const int m_updateKind;
    CGdipButton* m_update = nullptr;
    CGdipButton* m_open = nullptr;
    CGdipButton* m_download = nullptr;
    QLineEdit* m_fileName = nullptr;
    CTextProgressCtrl* m_progress = nullptr;
    CUpateInfo* m_popup = nullptr;
    ShownPicture m_background{this};
    ShownPicture m_progressPicture{this};
    ShownPicture m_versionMark{this};

    std::vector<BYTE> m_file;
    bool m_fileAccepted = false;
    // The last accepted file, which Update writes; emptied when it is written or unusable.
    QString m_filePath;
    // Where the last OPEN's choice was; empty before the first.
    QString m_openFolder;
    bool m_heldByUs = false; // the mouse was restarted into its boot loader by this update
    bool m_inProgress = false;
    bool m_waitingForBootLoader = false;
    bool m_waitingForMouse = false;
    bool m_newerFirmware = false;
    bool m_downloadPending = false;
    bool m_lastSucceeded = false;
    int m_progressStage = 0;
    int m_lastPercent = 0;
    int m_highestPercent = 0;
    int m_updatesEnded = 0;
    int m_checksEnded = 0;
    std::optional<MouseReadBack> m_lastCheck;
    QTimer m_bootWait;
    QTimer m_deviceBack;
    QTimer m_restartWatch;
};

using CHarvex3389Update = MouseUpdatePage;
using CHarvexUpdate = MouseUpdatePage;
using CHarvexProUpdate = MouseUpdatePage;
using CJostrelUpdate = MouseUpdatePage;
