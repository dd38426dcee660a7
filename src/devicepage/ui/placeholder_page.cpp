#include "devicepage/ui/placeholder_page.h"

#include "platform/command_ids.h"

#include <array>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& modelName, DeviceId applicationId, int updateKind,
                                 const QString& infoPath, QWidget* hub, DeviceChannel* channel)
    : DevicePage(applicationId, updateKind, hub, channel), m_modelName(modelName), m_infoPath(infoPath) {
    setObjectName(modelName);
    setWindowTitle(modelName);
    // Each id maps to one handler. Most of them only post a hub command, so the page itself never
    // hides or quits.
    m_commands.on(IDC_PAGE_TO_TRAY, [this](UINT) { PostToHub(IDC_HUB_TO_TRAY); });
    m_commands.on(IDC_PAGE_SWINFO, [this](UINT) { PostToHub(ID_TRAY_SWINFO); });
    m_commands.on(IDC_PAGE_EXIT, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
    m_commands.on(IDC_PAGE_FWINFO, [this](UINT) { StartFirmwareInfoCheck(); });
    // IDOK and IDCANCEL post the same hub commands as Exit and To tray, so the dialog's accept and
    // reject paths end up where the buttons do.
    m_commands.on(IDOK, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(IDC_HUB_TO_TRAY); });
    // Only the command id is registered here. The button for it does not exist yet and is handed
    // over in OnInitDialog.
    SetFirmwareUpdateCommand(IDC_PAGE_FWUPDATE);
}

bool PlaceholderPage::OnInitDialog() {
    DevicePage::OnInitDialog();
    setFixedSize(480, 260);
    setStyleSheet(
        QStringLiteral("QDialog { background: #1b2230; } QLabel { color: #e8edf5; }"
                       "QPushButton { background: #2d3a50; color: #e8edf5; border: 1px solid #4a5d80;"
                       " border-radius: 4px; padding: 6px 14px; }"
                       "QPushButton:hover { background: #3a4b68; }"));
    auto* name = new QLabel(m_modelName, this);
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(32);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    auto* note = new QLabel(tr("The settings of this model are not available in this version."), this);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    // m_status stays null until this point, which is why StatusText and ShowStatus check for null
    // before touching it.
    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignCenter);

    auto* toTray = new QPushButton(tr("To tray"), this);
    auto* programUpdate = new QPushButton(tr("Program update"), this);
    auto* firmwareCheck = new QPushButton(tr("Check firmware"), this);
    m_update = new QPushButton(tr("FW update"), this);
    auto* exit = new QPushButton(tr("Exit"), this);
    const std::array<std::pair<QPushButton*, UINT>, 5> buttons{{{toTray, IDC_PAGE_TO_TRAY},
                                                                {programUpdate, IDC_PAGE_SWINFO},
                                                                {firmwareCheck, IDC_PAGE_FWINFO},
                                                                {m_update, IDC_PAGE_FWUPDATE},
                                                                {exit, IDC_PAGE_EXIT}}};
    // setAutoDefault(false) stops a focused button from becoming the dialog's default, so Enter
    // reaches IDOK instead of pressing whichever button has focus.
    for (const auto& [button, id] : buttons) {
        button->setAutoDefault(false);
        BindButton(button, id);
    }
    // The update button starts hidden and is then handed to the base page through
    // SetFirmwareUpdateButton.
    m_update->hide();
    SetFirmwareUpdateButton(m_update);

    auto* row = new QHBoxLayout;
    row->addWidget(toTray);
    row->addWidget(programUpdate);
    row->addWidget(firmwareCheck);
    row->addWidget(m_update);
    row->addStretch();
    row->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(name);
    layout->addWidget(note);
    layout->addWidget(m_status);
    layout->addStretch();
    layout->addLayout(row);
    // Any link change that came before this point found m_status null and drew nothing, so the
    // current state is drawn once here.
    ShowStatus();
    return true;
}

QString PlaceholderPage::StatusText() const {
    return m_status != nullptr ? m_status->text() : QString();
}

// A current version of 0 means no version is known, and the status then shows plain "Connected".
void PlaceholderPage::ShowStatus() {
    if (m_status == nullptr)
        return;
    switch (Link()) {
    case LinkState::Application:
        m_status->setText(
            UpdateTarget().dwCurrentVersion != 0
                ? tr("Connected, firmware %1").arg(formatFirmwareVersion(UpdateTarget().dwCurrentVersion))
                : tr("Connected"));
        break;
    case LinkState::BootLoader:
        m_status->setText(tr("A device waits in its boot loader"));
        break;
    case LinkState::Absent:
        m_status->setText(tr("Not connected"));
        break;
    }
}

// Leaving the application link clears the version so a stale number is not shown later. On
// entering it, "Connected" shows first and the version follows when ReadVersion's job finishes.
void PlaceholderPage::OnLinkChanged(const LinkChange& change) {
    if (change.now != LinkState::Application)
        UpdateTarget().dwCurrentVersion = 0;
    ShowStatus();
    if (change.now == LinkState::Application)
        ReadVersion();
}

// The result is ignored. The version is read again whenever the device is still connected, because
// an update may have changed it.
void PlaceholderPage::OnFirmwareUpdateEnded(int) {
    ShowStatus();
    if (IsConnected())
        ReadVersion();
}

// A failed GetVersion yields 0, which ShowStatus treats as unknown.
void PlaceholderPage::ReadVersion() {
    RunDeviceJob(
        kVersionWorker,
        [](CDeviceUpdate& device, platform::Worker&) -> DWORD {
            std::array<BYTE, 3> version{};
            if (!device.GetVersion(commandPacket(HIDCMD_GET_VERSION), version))
                return 0;
            return versionFromBytes(version[0], version[1], version[2]);
        },
        [this](DWORD version) {
            // The link can drop while the job runs, so the result is stored only if the device is
            // still connected. Otherwise a version would be shown for an absent device.
            if (!IsConnected())
                return;
            UpdateTarget().dwCurrentVersion = version;
            ShowStatus();
        });
}
