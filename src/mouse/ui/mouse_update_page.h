#pragma once

#include "devicepage/ui/device_page.h"
#include "mouse/mouse_firmware_update.h"

#include <vector>

#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

class CTextProgressCtrl;
class CUpateInfo;
class MouseModelDlg;
class QLineEdit;
class QPushButton;

// The Update tab of every mouse window, one code with the model's values: a ".suf" file
// chosen with OPEN is checked against the mouse, the mouse gets its boot-loader area checked
// and restarts into its boot loader, the firmware is written there and the mouse is followed
// back into its application. Download hands a newer firmware on
// the update server to the window's firmware-update dialog.
//
// Every end of an update, good or bad, leaves the popup with its OK button, OPEN enabled and
// nothing running; a failed update is never started again by itself.
class MouseUpdatePage : public QWidget {
    Q_OBJECT
public:
    // Command ids of the page's controls.
    static constexpr UINT IDC_UPD_UPDATE = 4;
    static constexpr UINT IDC_UPD_OPEN = 5;
    static constexpr UINT IDC_UPD_DOWNLOAD = 8;
    static constexpr UINT IDC_UPD_FILENAME = 1336;
    static constexpr UINT IDC_UPD_PROGRESS = 1334;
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
    // The window's firmware-update dialog ended with result.
    void OnFirmwareDialogEnded(int result);
    // From the window: its mouse changed its link state.
    void OnLinkChanged(const LinkChange& change);
    // Download shown when the update server knows a newer firmware than the mouse's.
    void ShowDownloadButton();

    bool IsUpdateInProgress() const { return m_inProgress; }
    bool IsFileAccepted() const { return m_fileAccepted; }
    bool HasNewerFirmware() const { return m_newerFirmware; }
    bool IsDownloadPending() const { return m_downloadPending; }
    // Whole updates that reached their end, good or bad.
    int UpdatesEnded() const { return m_updatesEnded; }
    bool LastUpdateSucceeded() const { return m_lastSucceeded; }
    int ProgressStage() const { return m_progressStage; }
    // The highest percent the last write reached.
    int HighestProgress() const { return m_highestPercent; }
    CUpateInfo* Popup() const { return m_popup; }
    QPushButton* Button(UINT id) const;
    QLineEdit* FileNameEdit() const { return m_fileName; }
    CTextProgressCtrl* ProgressBar() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* AddButton(UINT id, const QString& text, QRect where);
    void StartPrepare();
    void OnPrepared(const MousePrepareOutcome& outcome);
    void StartFlash();
    void OnFlashed(const MouseFlashOutcome& outcome);
    void OnProgress(int percent);
    void Completed();
    void EndUpdate(const QString& message);
    void OnDeviceBack();
    void InvalidateVersionArea();
    QRect ProgressPictureRect() const;

    MouseModelDlg& m_owner;
    QPushButton* m_update = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_download = nullptr;
    QLineEdit* m_fileName = nullptr;
    CTextProgressCtrl* m_progress = nullptr;
    CUpateInfo* m_popup = nullptr;
    QPixmap m_background;

    std::vector<BYTE> m_file;
    bool m_fileAccepted = false;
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
    QTimer m_bootWait;
    QTimer m_deviceBack;
    QTimer m_restartWatch;
};

using CHarvex3389Update = MouseUpdatePage;
using CHarvexUpdate = MouseUpdatePage;
using CHarvexProUpdate = MouseUpdatePage;
using CJostrelUpdate = MouseUpdatePage;
