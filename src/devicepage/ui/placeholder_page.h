#pragma once

#include "devicepage/ui/device_page.h"

#include <QString>

class QLabel;
class QPushButton;

// A model page whose own windows are still to come: it shows the model's name and its
// device's link state and firmware version, checks the update server for newer firmware,
// hands an offered update to the firmware dialog, and talks to the hub, its parent, by
// posting the hub's commands.
class PlaceholderPage : public DevicePage {
    Q_OBJECT
public:
    // infoPath: the model's FirmwareUpdateInfo file on the update server.
    PlaceholderPage(const QString& modelName, DeviceId applicationId, int updateKind, const QString& infoPath,
                    QWidget* hub, DeviceChannel* channel = nullptr);

    const QString& ModelName() const { return m_modelName; }
    QString StatusText() const;
    QPushButton* UpdateButton() const { return m_update; }

    // Ids of the page's own buttons.
    static constexpr UINT IDC_PAGE_TO_TRAY = 1001;
    static constexpr UINT IDC_PAGE_SWINFO = 1002;
    static constexpr UINT IDC_PAGE_EXIT = 1003;
    static constexpr UINT IDC_PAGE_FWINFO = 1004;
    static constexpr UINT IDC_PAGE_FWUPDATE = 1005;
    // The worker that reads the firmware version.
    static constexpr WorkerKind kVersionWorker = kFirstPageWorker;

protected:
    bool OnInitDialog() override;
    QString FirmwareInfoPath() const override { return m_infoPath; }
    void OnLinkChanged(const LinkChange& change) override;
    void OnFirmwareUpdateEnded(int result) override;

    void ShowStatus();

private:
    void ReadVersion();

    QString m_modelName;
    QString m_infoPath;
    QLabel* m_status = nullptr;
    QPushButton* m_update = nullptr;
};
