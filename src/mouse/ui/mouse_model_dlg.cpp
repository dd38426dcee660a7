#include "mouse/ui/mouse_model_dlg.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "macros/device_macro_list.h"
#include "mouse/change_tracking.h"
#include "mouse/kept_profile_table.h"
#include "mouse/mouse_banner_help.h"
#include "mouse/mouse_device_jobs.h"
#include "mouse/mouse_family.h"
#include "mouse/mouse_firmware_update.h"
#include "mouse/ui/mouse_advanced_page.h"
#include "mouse/ui/mouse_button_page.h"
#include "mouse/ui/mouse_color_page.h"
#include "mouse/ui/mouse_status_page.h"
#include "mouse/ui/mouse_superspeed_page.h"
#include "mouse/ui/mouse_update_page.h"
#include "platform/prompts.h"
#include "platform/resource_images.h"
#include "platform/string_table.h"
#include "platform/ui/after_first_paint.h"
#include "platform/ui/page_slots.h"
#include "platform/web_site.h"

#include <chrono>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {

constexpr int kStatusPollMs = 1000;
constexpr int kRetryMs = 1000;
constexpr int kRedetectMs = 100;
constexpr int kDpiStatePollMs = 3000;
constexpr int kDpiStatePollEveryMs = 1000;
constexpr QPoint kPageOrigin{36, 150};
constexpr QSize kPageSize{728, 413};
// The hidden pages are made by then also when the window is never painted.
constexpr std::chrono::milliseconds kHiddenPagesLatest{1000};
constexpr QSize kWindowSize{800, 700};
// The banner's dialog-unit rectangle (7, 40, 86 x 25) in the template's 8-point face.
constexpr QRect kBannerPlace{10, 65, 129, 41};

MouseFamilyIndex familyOf(MouseModel model) {
    switch (model) {
    case MouseModel::Harvex3389:
        return MouseFamilyIndex::Harvex3389;
    case MouseModel::Harvex:
        return MouseFamilyIndex::Harvex;
    case MouseModel::HarvexPro:
        return MouseFamilyIndex::HarvexPro;
    case MouseModel::Jostrel:
        break;
    }
    return MouseFamilyIndex::Jostrel;
}

QString versionText(DWORD version) {
    return QStringLiteral("%1.%2%3")
        .arg((version >> 16) & 0xFF, 0, 16)
        .arg((version >> 8) & 0xFF, 0, 16)
        .arg(version & 0xFF, 0, 16)
        .toUpper();
}

constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

QFont captionFont() {
    return makeFont(MouseModelDlg::kTabCaptionFont);
}

} // namespace

MouseModelDlg::MouseModelDlg(const MouseModelParams& params, QWidget* hub)
    : DevicePage(params.deviceId(), params.updateKind, hub, mouseFamily(familyOf(params.model))),
      m_params(params) {
    setObjectName(QString::fromLatin1(params.dialogClass));
    setWindowTitle(QString::fromLatin1(params.windowTitle));
    m_current = platform::desktopMouseSettings().values();
    m_wanted = m_current;
    m_keptTablePath = keptProfileTablePath(DataFolder(), HID_VID, params.productId);
    m_table = loadKeptProfileTable(m_keptTablePath);
    m_macrosWanted = params.deviceMacros;
    const MouseCommandIds& ids = params.commands;
    m_commands.on(ids.tabStatus, [this](UINT) { OnTab(MOUSE_PAGE_STATUS); });
    m_commands.on(ids.tabSuperspeed, [this](UINT) { OnTab(MOUSE_PAGE_SUPERSPEED); });
    m_commands.on(ids.tabAdvanced, [this](UINT) { OnTab(MOUSE_PAGE_ADVANCED); });
    m_commands.on(ids.tabColor, [this](UINT) { OnTab(MOUSE_PAGE_COLOR); });
    m_commands.on(ids.tabButton, [this](UINT) { OnTab(MOUSE_PAGE_BUTTON); });
    m_commands.on(ids.tabUpdate, [this](UINT) { OnTab(MOUSE_PAGE_UPDATE); });
    m_commands.on(ids.minimize, [this](UINT) {
        showMinimized();
        PostToHub(IDC_HUB_TO_TRAY);
    });
    m_commands.on(ids.exit, [this](UINT) {
        KillTimer(IDT_STATUS_POLL);
        KillTimer(IDT_DPI_STATE);
        PostToHub(ID_TRAY_EXIT);
    });
    m_commands.on(ids.defaults, [this](UINT) { OnBnClickedDefault(); });
    m_commands.on(ids.updateData, [this](UINT) { OnBnClickedUpdateData(); });
    m_commands.on(ids.readData, [this](UINT) { OnBnClickedReadData(); });
    m_commands.on(ids.apply, [this](UINT) { OnBnClickedApply(); });
    for (int n = 0; n < 3; ++n)
        m_commands.on(ids.profile1 + static_cast<UINT>(n), [this, n](UINT) { OnProfile(n + 1); });
    m_commands.on(ids.load, [this](UINT) { OnBnClickedLoad(); });
    m_commands.on(ids.save, [this](UINT) { OnBnClickedSave(); });
    m_commands.on(IDC_MOUSE_APPLYSTATE, [this](UINT) { OnBnClickedApplyState(); });
    m_commands.on(IDOK, [this](UINT) {
        OnBnClickedApply();
        PostToHub(IDC_HUB_TO_TRAY);
    });
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(IDC_HUB_TO_TRAY); });
    SetFirmwareUpdateCommand(ids.firmwareUpdate);
    m_commands.on(ids.help, [this](UINT) { openMouseHelp(m_params, m_pageIndex); });
    m_commands.on(ids.homePage, [](UINT) { platform::OnHomePage(); });
    m_commands.on(ids.banner, [](UINT) { platform::OnHomePage(); });
}

MouseModelDlg::~MouseModelDlg() {
    m_bannerCancel->store(true);
    StopWorkers();
}

std::vector<OwnInterface> MouseModelDlg::OwnInterfaces() const {
    return kMouseInterfaces;
}

QString MouseModelDlg::FirmwareInfoPath() const {
    return QStringLiteral("/FW_SW_Download/Tolvarn/%1/%2")
        .arg(QString::fromLatin1(m_params.updateFolder), QString::fromLatin1(m_params.updateInfoFile));
}

bool MouseModelDlg::OnInitDialog() {
    DevicePage::OnInitDialog();
    SetDragMoves(true);
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(kWindowSize);
    BuildPages();
    return true;
}

CGdipButton* MouseModelDlg::AddButton(UINT id, UINT face, UINT checkedFace, QRect where) {
    auto* button = new CGdipButton(this);
    button->setObjectName(QStringLiteral("cmd%1").arg(id));
    button->SetDlgCtrlID(id);
    ButtonLook look;
    look.imageId = face;
    look.checkedImageId = checkedFace;
    look.hasCheckedImage = checkedFace != 0;
    button->SetLook(look);
    button->setGeometry(where);
    BindButton(button, id);
    return button;
}

CGdipButton* MouseModelDlg::CommandButton(UINT id) const {
    return findChild<CGdipButton*>(QStringLiteral("cmd%1").arg(id));
}

QWidget* MouseModelDlg::Page(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= static_cast<int>(m_pages.size()))
        return nullptr;
    QWidget*& page = m_pages[static_cast<std::size_t>(pageIndex)];
    if (page != nullptr)
        return page;
    switch (pageIndex) {
    case MOUSE_PAGE_STATUS:
        page = new MouseStatusPage(*this);
        break;
    case MOUSE_PAGE_SUPERSPEED:
        page = new MouseSuperspeedPage(*this);
        break;
    case MOUSE_PAGE_ADVANCED:
        page = new MouseAdvancedPage(*this);
        break;
    case MOUSE_PAGE_COLOR:
        page = new MouseColorPage(*this);
        break;
    case MOUSE_PAGE_BUTTON:
        page = new MouseButtonPage(*this);
        break;
    default:
        page = new MouseUpdatePage(*this);
        break;
    }
    page->setParent(this);
    page->setGeometry(QRect(kPageOrigin, kPageSize));
    page->hide();
    // Pages lie beneath the window's buttons, whenever they are made.
    if (QWidget* status = m_pages[MOUSE_PAGE_STATUS]; status != nullptr && page != status)
        page->stackUnder(status);
    return page;
}

MouseStatusPage* MouseModelDlg::StatusPage() {
    return static_cast<MouseStatusPage*>(Page(MOUSE_PAGE_STATUS));
}

MouseSuperspeedPage* MouseModelDlg::SuperspeedPage() {
    return static_cast<MouseSuperspeedPage*>(Page(MOUSE_PAGE_SUPERSPEED));
}

MouseAdvancedPage* MouseModelDlg::AdvancedPage() {
    return static_cast<MouseAdvancedPage*>(Page(MOUSE_PAGE_ADVANCED));
}

MouseColorPage* MouseModelDlg::ColorPage() {
    return static_cast<MouseColorPage*>(Page(MOUSE_PAGE_COLOR));
}

MouseButtonPage* MouseModelDlg::ButtonPage() {
    return static_cast<MouseButtonPage*>(Page(MOUSE_PAGE_BUTTON));
}

MouseUpdatePage* MouseModelDlg::UpdatePage() {
    return static_cast<MouseUpdatePage*>(Page(MOUSE_PAGE_UPDATE));
}

void MouseModelDlg::BuildPages() {
    // In the middle of the work area wherever the hub is, also when the hub never showed
    // because the mouse was the only device at start.
    move(CentredOnWorkArea(kWindowSize).topLeft());
    // The first frame shows the Status page only: the other pages cost more to make than the
    // rest of the window and wait until it is on screen.
    StatusPage()->show();
    platform::runAfterFirstPaint(
        this,
        [this] {
            for (int i = 0; i < static_cast<int>(m_pages.size()); ++i)
                Page(i);
        },
        kHiddenPagesLatest);

    const MouseCommandIds& ids = m_params.commands;
    const std::array<std::pair<UINT, int>, 6> tabs{{{ids.tabStatus, 35},
                                                    {ids.tabSuperspeed, 158},
                                                    {ids.tabAdvanced, 280},
                                                    {ids.tabColor, 403},
                                                    {ids.tabButton, 525},
                                                    {ids.tabUpdate, 647}}};
    const std::array<int, 6> tabPage{MOUSE_PAGE_STATUS, MOUSE_PAGE_SUPERSPEED, MOUSE_PAGE_ADVANCED,
                                     MOUSE_PAGE_COLOR,  MOUSE_PAGE_BUTTON,     MOUSE_PAGE_UPDATE};
    // Status, Superspeed and Button share one tab face; Advanced, Color and Update the other.
    const std::array<UINT, 6> tabFace{306, 306, 308, 308, 306, 308};
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        CGdipButton* tab =
            AddButton(tabs[i].first, tabFace[i], tabFace[i] + 1, {tabs[i].second, 82, 117, 48});
        tab->SetLowerText(platform::loadUiString(253 + static_cast<UINT>(i)), captionFont(), kCaptionFormat,
                          0);
        m_tabs[static_cast<std::size_t>(tabPage[i])] = tab;
    }
    m_tabs[MOUSE_PAGE_STATUS]->SetCheckedLook(true);
    const auto captioned = [](CGdipButton* button, const QString& caption) {
        button->SetCaption(caption, kCaptionFormat, 0);
        return button;
    };
    captioned(AddButton(ids.load, 151, 0, {221, 630, 67, 23}), QStringLiteral("LOAD"))->hide();
    captioned(AddButton(ids.save, 343, 0, {221, 630, 92, 23}), QStringLiteral("SAVE"))->hide();
    AddButton(ids.defaults, 310, 0, {457, 631, 108, 23})
        ->SetCaptionFont(platform::loadUiString(259), captionFont(), kCaptionFormat, 0);
    captioned(AddButton(IDOK, 151, 0, {561, 660, 85, 23}), QStringLiteral("OK"))->hide();
    CGdipButton* apply =
        captioned(AddButton(ids.apply, 151, 151, {650, 660, 67, 23}), QStringLiteral("APPLY"));
    apply->hide();
    apply->setEnabled(false);
    apply->SetCheckedLook(true);
    captioned(AddButton(IDCANCEL, 151, 0, {722, 660, 67, 23}), QStringLiteral("Cancel"))->hide();
    AddButton(ids.minimize, 312, 0, {747, 28, 15, 14});
    AddButton(ids.exit, 311, 0, {768, 28, 14, 14});
    AddButton(ids.help, 151, 0, {775, 637, 14, 14})->hide();
    AddButton(ids.homePage, 320, 0, {42, 26, 173, 54});
    // The banner has no face: the window picture shows through it. It lies beneath the other
    // controls, so it takes only the clicks that reach none of them.
    AddButton(ids.banner, 0, 0, kBannerPlace)->lower();
    for (int n = 0; n < 3; ++n) {
        m_profiles[static_cast<std::size_t>(n)] = AddButton(ids.profile1 + static_cast<UINT>(n), 340, 341,
                                                            {116 + 34 * n + (n == 2 ? 1 : 0), 633, 14, 14});
    }
    // The faces' transparent corners show the window picture.
    for (CGdipButton* button : findChildren<CGdipButton*>(Qt::FindDirectChildrenOnly))
        button->SetBackgroundPicture(static_cast<UINT>(m_params.backgroundPicture));
    MarkProfileButtons();
    EnableDeviceControls(false);
    RunJob(
        kBannerWorker, [cancel = m_bannerCancel](platform::Worker&) { return probeBannerPage(cancel.get()); },
        [this](bool reachable) {
            m_serverReachable = reachable;
            m_bannerProbed = true;
            // A page not made yet shows the answer once it is.
            if (m_pages[MOUSE_PAGE_UPDATE] != nullptr)
                UpdatePage()->update();
        });
}

void MouseModelDlg::OnDestroy() {
    m_bannerCancel->store(true);
    StopWorkers();
    DevicePage::OnDestroy();
}

void MouseModelDlg::RunProbe(int pageIndex) {
    auto* dialog = pageSlotAs<MouseModelDlg>(pageIndex);
    if (dialog != nullptr)
        dialog->Probe();
}

void MouseModelDlg::Probe() {
    if (isMinimized()) {
        OnTab(MOUSE_PAGE_STATUS);
        return;
    }
    ++m_probeRuns;
    if (Link() == LinkState::BootLoader) {
        // The boot loader may hold any mouse of the family; the profile table's last word
        // names the one it belongs to.
        const DeviceId own = ApplicationId();
        const std::optional<DeviceId> keptOwner = KeptOwner();
        RunJob(
            kProbeWorker,
            [own, keptOwner](platform::Worker& worker) {
                const BlockOptions options = BlockOptionsFor(worker);
                const auto owned = checkMouseBootLoader(ID_BLOCK_SOURCE.bootLoader, own, keptOwner, options);
                // An unreadable block says nothing about whose boot loader it is.
                return owned.ok() && owned.value();
            },
            [this](bool forModel) {
                m_bootLoaderForModel = forModel;
                // A mouse waiting in its boot loader is taken to its Update tab.
                if (forModel) {
                    m_updateOnTab = true;
                    OnTab(MOUSE_PAGE_UPDATE);
                }
            });
    }
    OnTab(MOUSE_PAGE_STATUS);
}

void MouseModelDlg::OnLinkChanged(const LinkChange& change) {
    if (change.now == LinkState::Application) {
        // A mouse that arrives may hold other macros than the one read before.
        m_macrosWanted = m_params.deviceMacros;
        if (!change.initial)
            OnBnClickedUpdateData();
    } else {
        EnableDeviceControls(false);
        // The mouse that comes next may be another one: nothing waits for its answer.
        m_unreadArrival = true;
        m_restoreAsked = false;
        m_restoreDeclined = false;
        m_quietAfterNo = false;
        m_askedRestore.reset();
    }
    // A page not made yet has no update of its own under way.
    if (m_pages[MOUSE_PAGE_UPDATE] != nullptr)
        UpdatePage()->OnLinkChanged(change);
    // The Status page shows its readings only while the mouse is there.
    StatusPage()->update();
    update();
}

void MouseModelDlg::OnFirmwareInfo(const FirmwareInfoOffer& offer) {
    FirmwareUpdateTarget& target = UpdateTarget();
    if (target.bUpdatePending) {
        target.bUpdateAvailable = true;
        // The Update tab starts a check of its own: never post it from there.
        if (m_pageIndex != MOUSE_PAGE_UPDATE)
            platform::PostCommand(this, m_params.commands.tabUpdate);
        return;
    }
    // Before the mouse's version is known nothing can be compared.
    if (m_firmwareVersion == 0)
        return;
    target.bUpdateAvailable = offer.newer;
    target.dwAvailableVersion = offer.newer ? offer.line.version : 0;
    if (offer.newer)
        UpdatePage()->ShowDownloadButton();
}

void MouseModelDlg::OnFirmwareUpdateEnded(int result) {
    UpdatePage()->OnFirmwareDialogEnded(result);
    if (result == IDOK && IsConnected()) {
        platform::PostCommand(this, m_params.commands.readData);
    } else if (IsConnected()) {
        // An update refused for the version the mouse came back with leaves that version
        // running: it alone is read, so the window shows what the mouse runs.
        RunDeviceJob(
            kDeviceWorker,
            [](CDeviceUpdate& device, platform::Worker& worker) -> std::optional<DWORD> {
                const ::Result<DWORD> version =
                    device.ReadFirmwareVersion([&worker] { return worker.cancelled(); });
                return version ? std::optional<DWORD>(version.value()) : std::nullopt;
            },
            [this](std::optional<DWORD> version) { OnFirmwareVersionRead(version); });
    }
    update(QRect(QPoint(54, 626), QPoint(224, 654)));
}

void MouseModelDlg::OnFirmwareVersionRead(std::optional<DWORD> version) {
    if (version && IsConnected()) {
        m_firmwareVersion = *version;
        UpdateTarget().dwCurrentVersion = *version;
        ShowLoadSave();
        update();
    }
    RunDeferred();
}

void MouseModelDlg::OnTab(int pageIndex) {
    if (pageIndex != MOUSE_PAGE_STATUS)
        KillTimer(IDT_STATUS_POLL);
    if (pageIndex == MOUSE_PAGE_ADVANCED || pageIndex == MOUSE_PAGE_UPDATE)
        KillTimer(IDT_DPI_STATE);
    m_pageIndex = pageIndex;
    Page(pageIndex);
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i] != nullptr)
            m_pages[i]->setVisible(static_cast<int>(i) == pageIndex);
        m_tabs[i]->SetCheckedLook(static_cast<int>(i) == pageIndex);
    }
    const bool update = pageIndex == MOUSE_PAGE_UPDATE;
    CommandButton(m_params.commands.defaults)->setVisible(!update);
    for (CGdipButton* profile : m_profiles)
        profile->setVisible(!update);
    if (update) {
        CommandButton(m_params.commands.load)->hide();
        CommandButton(m_params.commands.save)->hide();
        // Once: the Update command for the mouse found waiting in its boot loader.
        if (m_updateOnTab) {
            m_updateOnTab = false;
            UpdatePage()->OnBnClickedUpdate();
        } else {
            StartFirmwareInfoCheck();
        }
        this->update();
        return;
    }
    this->update();
    // The Button page names the device macros: they are read fresh for it, and only for it.
    if (pageIndex == MOUSE_PAGE_BUTTON)
        m_macrosWanted = m_params.deviceMacros;
    OnBnClickedUpdateData();
    if (pageIndex == MOUSE_PAGE_STATUS)
        SetTimer(IDT_STATUS_POLL, kStatusPollMs);
}

void MouseModelDlg::OnBnClickedUpdateData() {
    SetTimer(IDT_REDETECT, kRedetectMs);
}

void MouseModelDlg::RedetectDevice() {
    if (IsConnected())
        platform::PostCommand(this, m_params.commands.readData);
}

void MouseModelDlg::OnTimer(UINT id) {
    // Re-detection also runs without the mouse, so that a window opened before its mouse
    // was plugged in finds it; the other timers wait for a shown, connected window.
    if (id == IDT_REDETECT) {
        KillTimer(IDT_REDETECT);
        RedetectDevice();
        return;
    }
    if (isMinimized() || !IsConnected())
        return;
    switch (id) {
    case IDT_READDATA_RETRY:
        KillTimer(id);
        platform::PostCommand(this, m_params.commands.readData);
        break;
    case IDT_SETTINGS_RETRY:
        KillTimer(id);
        LookForChanges();
        break;
    case IDT_STATUS_POLL:
        ++m_statusPollTicks;
        // A window in the tray shows nothing: the timer runs on and the mouse is not asked.
        // Nor while a job runs or a read is taken: the read shows the stage itself.
        if (m_pageIndex == MOUSE_PAGE_STATUS && isVisible() && !IsBusy())
            ReadCurrentDpiStage(false);
        break;
    case IDT_DPI_STATE:
        ++m_dpiStateTicks;
        // Only the window in front asks the mouse; behind another one, or while a job runs,
        // the timer runs on and nothing is sent.
        if (!isActiveWindow() || IsBusy())
            break;
        KillTimer(id);
        if (ShowsDpiStage(m_pageIndex)) {
            ReadCurrentDpiStage(m_pageIndex == MOUSE_PAGE_SUPERSPEED);
            SetTimer(IDT_DPI_STATE, kDpiStatePollEveryMs);
        }
        break;
    default:
        DevicePage::OnTimer(id);
        break;
    }
}

void MouseModelDlg::ReadCurrentDpiStage(bool superspeedPoll) {
    RunDeviceJob(
        kPollWorker, [](CDeviceUpdate& device, platform::Worker&) { return readDpiStage(device); },
        [this, superspeedPoll](std::optional<DWORD> stage) {
            // A read that began meanwhile brings the stage with what it shows.
            if (!stage || IsBusy())
                return;
            const bool superspeed = superspeedPoll && m_pageIndex == MOUSE_PAGE_SUPERSPEED;
            const bool changed = SuperspeedPage()->ShownStage() != *stage;
            const bool first = std::exchange(m_firstSuperspeedTick, false);
            ShowLiveDpiStage(stage);
            if (superspeed && (first || changed))
                LookForChanges();
        });
}

bool MouseModelDlg::ShowsDpiStage(int pageIndex) {
    return pageIndex == MOUSE_PAGE_SUPERSPEED || pageIndex == MOUSE_PAGE_COLOR;
}

bool MouseModelDlg::RefreshReadsDpiStage(int pageIndex) {
    return pageIndex == MOUSE_PAGE_STATUS || ShowsDpiStage(pageIndex);
}

void MouseModelDlg::ShowLiveDpiStage(std::optional<DWORD> stage) {
    // A failed read keeps the stage shown.
    if (!stage)
        return;
    m_loaded.DpiStage = *stage;
    StatusPage()->update();
    SuperspeedPage()->ShowCurrentStage(*stage);
    ColorPage()->ShowCurrentStage(*stage);
}

bool MouseModelDlg::RefreshTakesDpiStage() const {
    return m_pageIndex == MOUSE_PAGE_SUPERSPEED || (m_pageIndex == MOUSE_PAGE_STATUS && m_profileLoading);
}

std::optional<ProfileTable> MouseModelDlg::KeptForWrites() const {
    // A mouse without a serial number is told from another of its model only by its table.
    if (m_unitSerialNumber.isEmpty() && (m_restoreAsked || m_restoreDeclined))
        return std::nullopt;
    return m_table;
}

void MouseModelDlg::OnBnClickedReadData() {
    if (!IsConnected())
        return;
    const bool started = RunMouseJob(
        [withMacros = m_macrosWanted, withDpiStage = RefreshReadsDpiStage(m_pageIndex),
         keptMacros = KeptMacroStorePath()](CDeviceUpdate& device, platform::Worker& worker) {
            return readMouse(
                device, [&worker] { return worker.cancelled(); }, withMacros, withDpiStage, keptMacros);
        },
        [this](::Result<MouseRead> read) {
            ApplyRead(read);
            RunDeferred();
        },
        // What the mouse is known to hold: an edit whose Apply had not run when the read
        // began is kept over what it brings, and applied after it, as one made while it ran.
        m_device);
    if (!started)
        SetTimer(IDT_READDATA_RETRY, kRetryMs);
}

void MouseModelDlg::ApplyRead(const ::Result<MouseRead>& result) {
    if (!result) {
        // Unplugged meanwhile: the link change tells the user. A mouse that may not be opened
        // is told what to do about it.
        if (!IsConnected() || TellRequestRefused())
            return;
        platform::prompts().message(platform::loadUiString(241), platform::PromptButtons::Ok,
                                    platform::PromptIcon::Warning);
        PostToHub(ID_TRAY_EXIT);
        return;
    }
    const MouseRead& read = result.value();
    // Busy until the read is on the pages: no poll, timer or change check acts on half of it,
    // and what it has to tell waits for its end.
    m_takingRead = true;
    m_firmwareVersion = read.firmwareVersion;
    UpdateTarget().dwCurrentVersion = read.firmwareVersion;
    // What the mouse holds is known again: a difference found from here on is written.
    m_applyHeld = false;
    EnableDeviceControls(true);
    if (!m_profileLoading) {
        // A cut write left the register on the working slot; the rewrite selects the
        // profile that write was to select.
        m_activeProfile = read.profileRegister == 0 && read.profileOfCutWrite
                              ? *read.profileOfCutWrite
                              : activeProfileFromRegister(read.profileRegister);
        MarkProfileButtons();
    }
    bool anotherMouse = false;
    bool ask = false;
    std::optional<ProfileTable> toKeep;
    QString told;
    if (read.table) {
        const ProfileTable& table = read.table.value();
        // An edit waiting for the mouse read before is that mouse's: another mouse of the model
        // (another serial number; without one, a mouse that arrived since or a whole table
        // that is not the one the mouse read before was known to hold) is shown as it is.
        const bool arrived = std::exchange(m_unreadArrival, false);
        const bool whole = !read.tableWriteCut && table.ownerId() != PROFILE_TABLE_ERASED_WORD;
        anotherMouse =
            m_readsDone > 0 &&
            (read.serialNumber != m_unitSerialNumber ||
             (read.serialNumber.isEmpty() && (arrived || (whole && m_table && table != *m_table))));
        m_unitSerialNumber = read.serialNumber;
        // Another mouse of the model with a serial number has a kept table of its own.
        if (const QString path = unitFilePath(keptProfileTablePath(DataFolder(), HID_VID, m_params.productId),
                                              read.serialNumber);
            path != m_keptTablePath) {
            m_keptTablePath = path;
            m_table = loadKeptProfileTable(path);
        }
        const WriteBase base = writeBaseFor(table, m_table, read.tableWriteCut);
        // Without a serial number the kept table may be another mouse's, unless the mouse has
        // stayed since it was read whole: the user decides, once for the connection.
        const bool mayBeAnother = base.restored && m_table && read.serialNumber.isEmpty() &&
                                  (arrived || m_readsDone == 0 || m_restoreAsked || m_restoreDeclined);
        ask = mayBeAnother && !m_restoreAsked && !m_restoreDeclined;
        if (ask) {
            m_restoreAsked = true;
            m_askedRestore = base.table;
        }
        anotherMouse = anotherMouse || mayBeAnother;
        const bool restore = base.restored && !mayBeAnother;
        const MouseSettings slot =
            slotSettingsOrDefault(mayBeAnother ? table : base.table, 0, Tag(), m_loaded);
        m_loaded = slot;
        m_device = slot;
        m_pending = slot;
        m_deviceUnknown = restore;
        if (base.restored)
            ++m_damagedReads;
        if (restore) {
            // The kept table stays what it was: the write that follows restores it.
            platform::PostCommand(this, IDC_MOUSE_APPLYSTATE);
            told = m_uncommittedTable == table
                       ? tr("The mouse did not answer the command that finishes the last write of "
                            "its settings, although they reached it whole. They are written again "
                            "now, with that command.")
                       : tr("The mouse's settings are damaged; a write may have been cut short. Its "
                            "profiles and owner id are written again now, as they were read last.");
        } else if (!mayBeAnother) {
            toKeep = table;
        }
    } else {
        told = tr("The mouse's settings could not be read: %1").arg(read.table.message());
    }
    m_current = platform::desktopMouseSettings().values();
    ++m_readsDone;
    if (anotherMouse)
        m_editsSince = m_edited;
    ShowBrought(m_loaded, true, RefreshTakesDpiStage() ? read.dpiStage : std::nullopt);
    // The highlighted stage is the mouse's own from the start, not from the first poll on.
    if (RefreshReadsDpiStage(m_pageIndex))
        ShowLiveDpiStage(read.dpiStage);
    update();
    m_takingRead = false;
    // Told once the read is on the pages: a message waits for the user, and the window goes
    // on under it.
    if (toKeep)
        KeepTable(*toKeep);
    // The list the pages and the macro manager share changes here, on the user-interface
    // thread, never on the worker that read it.
    if (read.macros) {
        m_macrosWanted = false;
        ++m_macroReadsDone;
        TakeMacroStoreRead(*read.macros, {KRAM_CAPACITY_MOUSE, MACRO_ERASE_BLOCK_MOUSE});
    }
    if (!told.isEmpty()) {
        QTimer::singleShot(0, this, [told] {
            platform::prompts().message(told, platform::PromptButtons::Ok, platform::PromptIcon::Warning);
        });
    }
    if (ask)
        QTimer::singleShot(0, this, [this] { AskToRestore(); });
}

void MouseModelDlg::AskToRestore() {
    const bool yes =
        platform::prompts().message(
            tr("The mouse's settings are damaged; a write may have been cut short. The mouse has no serial "
               "number, so the profiles and owner id this program last read whole from a mouse of this "
               "model may be another mouse's. Write them to this mouse in their place?\n\nWith No, the "
               "mouse keeps what it holds and is shown as it is."),
            platform::PromptButtons::YesNoDefaultNo,
            platform::PromptIcon::Warning) == platform::PromptAnswer::Yes;
    // The mouse went away meanwhile: its answer is for the next read of the one that comes.
    if (!m_restoreAsked || !m_askedRestore)
        return;
    m_restoreAsked = false;
    const ProfileTable restored = *std::exchange(m_askedRestore, std::nullopt);
    if (!yes) {
        m_restoreDeclined = true;
        m_quietAfterNo = true;
        return;
    }
    // The write that follows restores the table from the kept one.
    const MouseSettings slot = slotSettingsOrDefault(restored, 0, Tag(), m_loaded);
    m_device = slot;
    m_pending = slot;
    m_deviceUnknown = true;
    m_editsSince = m_edited;
    ShowBrought(slot, false);
    platform::PostCommand(this, IDC_MOUSE_APPLYSTATE);
}

void MouseModelDlg::OnDeviceMacrosChanged() {
    // Nothing to show before the window has its pages.
    if (m_pages[MOUSE_PAGE_STATUS] != nullptr)
        ButtonPage()->ShowMacroNames();
}

MouseSettings MouseModelDlg::WithEditsKept(const MouseSettings& brought) const {
    return keepEditsOver(brought, m_editsSince, m_edited);
}

void MouseModelDlg::ShowBrought(MouseSettings brought, bool lookForChanges, std::optional<DWORD> liveStage) {
    m_loaded = WithEditsKept(brought);
    const bool editsKept = m_loaded != brought;
    if (liveStage)
        m_loaded.DpiStage = *liveStage;
    m_edited = m_loaded;
    RefreshPages(lookForChanges);
    if (editsKept)
        LookForChanges();
}

void MouseModelDlg::RefreshPages(bool lookForChanges) {
    KillTimer(IDT_DPI_STATE);
    switch (m_pageIndex) {
    case MOUSE_PAGE_SUPERSPEED:
        SuperspeedPage()->RefreshFromSettings();
        SuperspeedPage()->StartDpiStatePoll();
        m_firstSuperspeedTick = true;
        SetTimer(IDT_DPI_STATE, kDpiStatePollMs);
        break;
    case MOUSE_PAGE_ADVANCED:
        AdvancedPage()->RefreshFromSettings();
        break;
    case MOUSE_PAGE_BUTTON:
        ButtonPage()->RefreshFromSettings();
        break;
    case MOUSE_PAGE_COLOR:
        ColorPage()->RefreshFromSettings();
        SetTimer(IDT_DPI_STATE, kDpiStatePollMs);
        break;
    case MOUSE_PAGE_UPDATE:
        Page(MOUSE_PAGE_UPDATE)->update();
        break;
    default:
        if (m_profileLoading) {
            SuperspeedPage()->RefreshFromSettings();
            ButtonPage()->RefreshFromSettings();
            ColorPage()->RefreshFromSettings();
            AdvancedPage()->RefreshFromSettings();
        }
        StatusPage()->update();
        if (lookForChanges)
            LookForChanges();
        if (m_pageIndex == MOUSE_PAGE_STATUS)
            SetTimer(IDT_STATUS_POLL, kStatusPollMs);
        break;
    }
    ShowLoadSave();
    m_edited = m_loaded;
}

void MouseModelDlg::ShowLoadSave() {
    const bool usable = m_firmwareVersion > 0xFFFF && IsConnected();
    CGdipButton* load = CommandButton(m_params.commands.load);
    CGdipButton* save = CommandButton(m_params.commands.save);
    load->setEnabled(usable);
    save->setEnabled(usable);
    save->setVisible(usable && m_pageIndex != MOUSE_PAGE_UPDATE);
    if (!usable)
        load->hide();
}

void MouseModelDlg::OnSettingsChanged() {
    // The user's change: what a failed write left waiting goes to the mouse with it.
    m_applyHeld = false;
    m_quietAfterNo = false;
    ++m_userChanges;
    LookForChanges();
}

void MouseModelDlg::LookForChanges() {
    // While the restore is asked, and after its No, nothing but the user's change writes: a
    // refresh's, a poll's or a retry's check would write the table the user chose to keep as
    // it is, with the stage the mouse runs in.
    if (m_restoreAsked || m_quietAfterNo)
        return;
    if (IsBusy()) {
        EnableApply(false);
        SetTimer(IDT_SETTINGS_RETRY, kRetryMs);
        return;
    }
    if (m_pending != m_edited)
        m_pending = m_edited;
    platform::PostCommand(this, IDC_MOUSE_APPLYSTATE);
}

void MouseModelDlg::OnBnClickedApplyState() {
    // After a failed write nothing is written again until the user changes something.
    EnableApply(!m_applyHeld &&
                (m_deviceUnknown || hasChangesToApply(m_device, m_pending, m_current, m_wanted)));
}

void MouseModelDlg::EnableApply(bool enable) {
    CommandButton(m_params.commands.apply)->setEnabled(enable);
    // One APPLY on its way writes everything that differs by the time it runs.
    if (enable && !m_applyPosted) {
        m_applyPosted = true;
        platform::PostCommand(this, m_params.commands.apply);
    }
}

bool MouseModelDlg::DeferWhileBusy(UINT id) {
    // A mouse that arrived is written only once it was read: it may be another one.
    if (!IsBusy() && !m_unreadArrival)
        return false;
    if (std::find(m_deferred.begin(), m_deferred.end(), id) == m_deferred.end())
        m_deferred.push_back(id);
    return true;
}

void MouseModelDlg::RunDeferred() {
    std::vector<UINT> deferred;
    deferred.swap(m_deferred);
    for (UINT id : deferred)
        platform::PostCommand(this, id);
}

void MouseModelDlg::CommitDpiEdits() {
    SuperspeedPage()->CommitDpiEdits();
}

void MouseModelDlg::ApplyDesktopValues() {
    platform::DesktopMouseSettings& desktop = platform::desktopMouseSettings();
    const auto scope = platform::DesktopChangeScope::Saved;
    if (m_wanted.doubleClickTime != m_current.doubleClickTime) {
        m_current.doubleClickTime = m_wanted.doubleClickTime;
        desktop.setDoubleClickTime(m_wanted.doubleClickTime, scope);
    }
    if (m_wanted.wheelScrollLines != m_current.wheelScrollLines) {
        m_current.wheelScrollLines = m_wanted.wheelScrollLines;
        desktop.setWheelScrollLines(m_wanted.wheelScrollLines, scope);
    }
    if (m_wanted.pointerSpeed != m_current.pointerSpeed) {
        m_current.pointerSpeed = m_wanted.pointerSpeed;
        desktop.setPointerSpeed(m_wanted.pointerSpeed, scope);
    }
}

void MouseModelDlg::OnBnClickedApply() {
    m_applyPosted = false;
    CommandButton(m_params.commands.apply)->setEnabled(false);
    if (!IsConnected())
        return;
    // Once the mouse is free it is looked at again: the job that ran may have written it.
    if (DeferWhileBusy(IDC_MOUSE_APPLYSTATE))
        return;
    CommitDpiEdits();
    m_loaded = m_edited;
    if (pageAppliesDesktopValues(m_pageIndex))
        ApplyDesktopValues();
    ApplyRequest request{Tag(),           m_edited,         m_pageIndex == MOUSE_PAGE_UPDATE,
                         m_activeProfile, m_profileLoading, KeptForWrites()};
    RunMouseJob(
        [request](CDeviceUpdate& device, platform::Worker& worker) {
            return applyToMouse(device, request, [&worker] { return worker.cancelled(); });
        },
        [this](MouseWriteOutcome outcome) {
            FinishWrite(outcome);
            if (outcome) {
                m_pending = outcome->deviceSlot;
                m_profileLoading = false;
                CommandButton(m_params.commands.save)->setEnabled(true);
            }
            RunDeferred();
        },
        m_edited);
}

std::optional<DeviceId> MouseModelDlg::KeptOwner() const {
    if (!m_table || ownerErased(*m_table))
        return std::nullopt;
    return m_table->ownerId();
}

void MouseModelDlg::KeepTable(const ProfileTable& table) {
    if (m_table == table)
        return;
    // The model's kept table stays the last whole one of a mouse without a serial number whose
    // cut write waits for its repair.
    if (m_keptTablePath == keptProfileTablePath(DataFolder(), HID_VID, m_params.productId) &&
        CutWriteAwaitsRepair(ApplicationId(), blockPlaceOf(PROFILE_TABLE_SEQUENCE)))
        return;
    m_table = table;
    // Without the file only a restart after a cut write loses the copy: logged, nothing to ask.
    saveKeptProfileTable(m_keptTablePath, table);
}

void MouseModelDlg::FinishWrite(const MouseWriteOutcome& outcome) {
    m_uncommittedTable = outcome ? std::nullopt : outcome.detail()->uncommitted;
    if (outcome) {
        KeepTable(outcome->table);
        m_device = outcome->deviceSlot;
        m_deviceUnknown = false;
        m_quietAfterNo = false;
        ++m_writesDone;
        return;
    }
    // After an erase the working slot may hold anything: the next change writes it again.
    if (outcome.detail()->erased)
        m_deviceUnknown = true;
    // Written again by itself, a mouse that refused the write would lose more of its table:
    // only the user's next change, LOAD or read writes it again.
    if (m_userChanges == m_userChangesAtJob)
        m_applyHeld = true;
    std::erase(m_deferred, m_params.commands.apply);
    std::erase(m_deferred, static_cast<UINT>(IDC_MOUSE_APPLYSTATE));
    if (!TellRequestRefused())
        platform::prompts().message(outcome.message(), platform::PromptButtons::Ok,
                                    platform::PromptIcon::Warning);
}

void MouseModelDlg::MarkProfileButtons() {
    // A register value beyond the three profiles marks none of them.
    for (int n = 0; n < 3; ++n)
        m_profiles[static_cast<std::size_t>(n)]->SetCheckedLook(n + 1 == m_activeProfile);
}

void MouseModelDlg::OnProfile(int profile) {
    m_activeProfile = profile;
    MarkProfileButtons();
    platform::PostCommand(this, m_params.commands.load);
}

void MouseModelDlg::OnBnClickedLoad() {
    if (!IsConnected() || DeferWhileBusy(m_params.commands.load))
        return;
    const DWORD tag = Tag();
    const int profile = m_activeProfile;
    const MouseSettings previous = m_loaded;
    RunMouseJob(
        [tag, profile, previous, kept = KeptForWrites(),
         withDpiStage = RefreshReadsDpiStage(m_pageIndex)](CDeviceUpdate& device, platform::Worker& worker) {
            ::Result<LoadedProfile> load =
                loadProfile(device, tag, profile, previous, kept, [&worker] { return worker.cancelled(); });
            std::optional<DWORD> stage;
            if (load && withDpiStage)
                stage = readDpiStage(device);
            return std::make_pair(std::move(load), stage);
        },
        [this](std::pair<::Result<LoadedProfile>, std::optional<DWORD>> job) {
            const ::Result<LoadedProfile>& read = job.first;
            if (!read) {
                if (!TellRequestRefused())
                    platform::prompts().message(tr("The profile could not be read: %1").arg(read.message()),
                                                platform::PromptButtons::Ok, platform::PromptIcon::Warning);
                RunDeferred();
                return;
            }
            const LoadedProfile& load = read.value();
            m_profileLoading = true;
            m_applyHeld = false;
            ShowBrought(load.profile, true, RefreshTakesDpiStage() ? job.second : std::nullopt);
            m_pending = m_edited;
            EnableApply(m_deviceUnknown || load.workingSlot != m_pending);
            if (RefreshReadsDpiStage(m_pageIndex))
                ShowLiveDpiStage(job.second);
            RunDeferred();
        },
        m_edited);
}

void MouseModelDlg::OnBnClickedSave() {
    CGdipButton* save = CommandButton(m_params.commands.save);
    save->setEnabled(false);
    if (!IsConnected()) {
        save->setEnabled(true);
        return;
    }
    if (DeferWhileBusy(m_params.commands.save))
        return;
    m_activeProfile = profileSlotFor(m_activeProfile);
    CommitDpiEdits();
    SaveRequest request{Tag(), m_edited, m_pageIndex, m_activeProfile, KeptForWrites()};
    RunMouseJob(
        [request](CDeviceUpdate& device, platform::Worker& worker) {
            return saveProfile(device, request, [&worker] { return worker.cancelled(); });
        },
        [this](MouseWriteOutcome outcome) {
            FinishWrite(outcome);
            CommandButton(m_params.commands.save)->setEnabled(true);
            RunDeferred();
        },
        m_edited);
}

void MouseModelDlg::ResetDesktopValues() {
    platform::DesktopMouseSettings& desktop = platform::desktopMouseSettings();
    const auto scope = platform::DesktopChangeScope::Saved;
    m_current = {550, 1, 10};
    if (m_wanted.doubleClickTime != 550) {
        desktop.setDoubleClickTime(550, scope);
        m_wanted.doubleClickTime = 550;
    }
    if (m_wanted.wheelScrollLines != 1) {
        desktop.setWheelScrollLines(1, scope);
        m_wanted.wheelScrollLines = 1;
    }
    if (m_wanted.pointerSpeed != 10) {
        desktop.setPointerSpeed(10, scope);
        m_wanted.pointerSpeed = 10;
    }
}

void MouseModelDlg::OnBnClickedDefault() {
    if (!IsConnected() || DeferWhileBusy(m_params.commands.defaults))
        return;
    if (m_pageIndex == MOUSE_PAGE_UPDATE) {
        // The Update tab resets nothing: the mouse only commits what it holds.
        m_pending = m_edited;
        m_loaded = m_edited;
        RunMouseJob(
            [kept = KeptForWrites()](CDeviceUpdate& device, platform::Worker& worker) {
                return commitMouse(device, kept, [&worker] { return worker.cancelled(); });
            },
            [this](MouseCommitOutcome outcome) {
                if (!outcome)
                    FinishWrite(MouseWriteOutcome::failed(outcome.message(), {}, *outcome.detail()));
                else if (outcome.value())
                    FinishWrite(*outcome.value());
                CommandButton(m_params.commands.save)->setEnabled(true);
                ShowBrought(m_loaded, outcome.ok());
                RunDeferred();
            },
            m_edited);
        return;
    }
    if (!defaultKeepsRecord(m_params.model, m_pageIndex))
        resetSettingsForPage(m_edited, m_pageIndex);
    if (pageResetsDesktopValues(m_pageIndex))
        ResetDesktopValues();
    m_pending = m_edited;
    m_loaded = m_edited;
    DefaultRequest request{Tag(), m_edited,
                           m_pageIndex < MOUSE_PAGE_SUPERSPEED || m_pageIndex > MOUSE_PAGE_COLOR,
                           KeptForWrites()};
    RunMouseJob(
        [request, withDpiStage = RefreshReadsDpiStage(m_pageIndex)](CDeviceUpdate& device,
                                                                    platform::Worker& worker) {
            MouseWriteOutcome outcome =
                writeDefaults(device, request, [&worker] { return worker.cancelled(); });
            // The refresh after it shows the mouse's own stage.
            std::optional<DWORD> stage;
            if (withDpiStage)
                stage = readDpiStage(device);
            return std::make_pair(std::move(outcome), stage);
        },
        [this](std::pair<MouseWriteOutcome, std::optional<DWORD>> job) {
            const MouseWriteOutcome& outcome = job.first;
            FinishWrite(outcome);
            CommandButton(m_params.commands.save)->setEnabled(true);
            // A failed Default was told once; it is written again when the user changes
            // something, not by the refresh.
            ShowBrought(m_loaded, outcome.ok(), RefreshTakesDpiStage() ? job.second : std::nullopt);
            if (RefreshReadsDpiStage(m_pageIndex))
                ShowLiveDpiStage(job.second);
            RunDeferred();
        },
        m_edited);
}

void MouseModelDlg::EnableDeviceControls(bool enable) {
    const MouseCommandIds& ids = m_params.commands;
    for (UINT id : {ids.defaults, ids.load, ids.save, static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL)}) {
        if (CGdipButton* button = CommandButton(id))
            button->setEnabled(enable);
    }
    for (CGdipButton* tab : m_tabs) {
        if (tab != nullptr)
            tab->setEnabled(enable);
    }
    update(QRect(608, 45, 139, 30));
}

void MouseModelDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc never close the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    DevicePage::keyPressEvent(event);
}

void MouseModelDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_background.SetId(static_cast<UINT>(m_params.backgroundPicture));
    painter.fillRect(rect(), QColor(0x14, 0x16, 0x1b));
    painter.drawImage(0, 0, m_background.Image());
    painter.setFont(makeFont(12, 700, uiFontFace()));
    const bool connected = IsConnected();
    const QColor textColour = connected ? QColor(Qt::white) : QColor(0xFF, 0, 0);
    painter.setPen(textColour);
    DrawTextAt(painter, QPoint(m_params.versionTextX, 44),
               connected ? versionText(m_firmwareVersion) : QString::fromLatin1(m_params.disconnectedText));
    if (m_pageIndex != MOUSE_PAGE_UPDATE)
        painter.drawImage(35, 625, m_profileStrip.Image());
    DrawTextAt(painter, QPoint(709, 58), versionText(kProgramVersion));
}
