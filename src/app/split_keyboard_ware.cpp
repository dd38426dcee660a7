#include "app/split_keyboard_ware.h"

#include "app/boot_loader_notice.h"
#include "app/command_line.h"
#include "app/hub_log.h"
#include "app/hub_tables.h"
#include "app/led_switches.h"
#include "app/page_factory.h"
#include "app/program_update.h"
#include "controls/draw_text.h"
#include "controls/skin_faces.h"
#include "controls/ui/gdip_button.h"
#include "device/hid_transport.h"
#include "devicepage/ui/device_page.h"
#include "keyentry/ui/button_keyboard.h"
#include "platform/data_folder.h"
#include "platform/memory_release.h"
#include "platform/resource_images.h"
#include "platform/ui/after_first_paint.h"
#include "platform/ui/page_slots.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>

CSplitKeyboardWare::CSplitKeyboardWare(QString commandLine, QWidget* parent)
    : CommandDialog(parent), m_commandLine(std::move(commandLine)) {
    setObjectName(QStringLiteral("TolvarnControlCenter"));
    setWindowTitle(QStringLiteral("TolvarnControlCenter"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetDragMoves(true);
    // The background covers the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_strDataFolder = platform::documentsDataFolder();
    // An updater downloaded by an earlier run is not kept.
    QFile::remove(UpdaterLocalPath(m_strDataFolder));

    const auto tile = [this](UINT id) {
        auto* button = new CGdipButton(this);
        button->SetDlgCtrlID(id);
        button->setObjectName(QStringLiteral("tile%1").arg(id));
        BindButton(button, id);
        return button;
    };
    m_btnSplitKeyboard = tile(IDC_HUB_SPLITKEYBOARD);
    m_btnNumPad = tile(IDC_HUB_NUMPAD);
    m_btnBleNumPad = tile(IDC_HUB_BLE_NUMPAD);
    m_btnMarrowin = tile(IDC_HUB_MARROWIN);
    m_btnJostrel = tile(IDC_HUB_JOSTREL);
    m_btnHarvex = tile(IDC_HUB_HARVEX);
    m_btnHarvexPro = tile(IDC_HUB_HARVEXPRO);
    m_btnZephyk = tile(IDC_HUB_ZEPHYK);
    m_btnHarvex3389 = tile(IDC_HUB_HARVEX3389);

    m_trayIcon.onDoubleClick = [this] { OnShow(); };
    connect(&m_trayIcon, &CTrayIcon::hostAppeared, this, [this] {
        // Minimised only for want of a notification area: now it goes there.
        if (isMinimized())
            hide();
    });
    BuildCommandMap();
}

CSplitKeyboardWare::~CSplitKeyboardWare() {
    DestroyWindow();
}

void CSplitKeyboardWare::BuildCommandMap() {
    m_commands.on(ID_TRAY_SHOW, [this](UINT) { OnShow(); });
    m_commands.on(ID_TRAY_EXIT, [this](UINT) { OnExit(); });
    m_commands.on(IDC_HUB_TO_TRAY, [this](UINT) { OnHideAll(); });
    // Enter and a closing window must not end the hub without the clean-up of the exit.
    m_commands.on(IDOK, [this](UINT) { OnExit(); });
    m_commands.on(IDCANCEL, [this](UINT) { OnExit(); });
    m_commands.onRange(IDC_HUB_SPLITKEYBOARD, IDC_HUB_HARVEX3389,
                       [this](UINT id) { OnOpenPage(pageIndexOfTile(id)); });
    for (const TrayTile& tray : kTrayTiles)
        m_commands.on(tray.trayId, [this](UINT id) { OnTrayOpenPage(id); });
    m_commands.on(ID_TRAY_SWINFO, [this](UINT) { OnCheckProgramUpdate(); });
}

namespace {
bool s_assumeTrayHost = false;
} // namespace

bool CSplitKeyboardWare::TrayHasHost() const {
    return m_trayIcon.HasHost() || s_assumeTrayHost;
}

void CSplitKeyboardWare::AssumeTrayHostForTesting(bool assume) {
    s_assumeTrayHost = assume;
}

CGdipButton* CSplitKeyboardWare::Tile(UINT tileId) const {
    switch (tileId) {
    case IDC_HUB_SPLITKEYBOARD:
        return m_btnSplitKeyboard;
    case IDC_HUB_NUMPAD:
        return m_btnNumPad;
    case IDC_HUB_BLE_NUMPAD:
        return m_btnBleNumPad;
    case IDC_HUB_MARROWIN:
        return m_btnMarrowin;
    case IDC_HUB_HARVEX:
        return m_btnHarvex;
    case IDC_HUB_JOSTREL:
        return m_btnJostrel;
    case IDC_HUB_HARVEXPRO:
        return m_btnHarvexPro;
    case IDC_HUB_ZEPHYK:
        return m_btnZephyk;
    case IDC_HUB_HARVEX3389:
        return m_btnHarvex3389;
    default:
        return nullptr;
    }
}

bool CSplitKeyboardWare::OnInitDialog() {
    auto* buttonKeyboard = new CButtonKeyboard(this);
    g_pButtonKeyboard = buttonKeyboard;
    buttonKeyboard->Create(CButtonKeyboard::IDD, this);
    buttonKeyboard->setGeometry(CentredOnWorkArea(QSize(CButtonKeyboard::kWidth, CButtonKeyboard::kHeight)));

    if (!isShowCommandLine(m_commandLine)) {
        ProcessCommandLine();
        OnCancel();
        return false;
    }

    // Started for the tray, the icon is all there is to see; otherwise it waits until the
    // first window is on screen, which the notification area's round trips would delay.
    if (m_commandLine == QLatin1String(kHideSwitch))
        AddTrayIcon();
    else
        m_trayIconWait = platform::runAfterFirstPaint(
            this, [this] { AddTrayIcon(); }, kTrayIconLatest);

    for (const int pageIndex : kProbeOrder) {
        if (FindHidDevice(makeDeviceId(HID_VID, productOfPage(pageIndex)))) {
            ++m_nDeviceCount;
            m_nLastFound = pageIndex;
        }
    }
    qCInfo(lcHub) << "devices at start:" << m_nDeviceCount;
    // Nothing the first frame needs: a device left in its boot loader is told of after it.
    platform::runAfterFirstPaint(
        this, [] { tellDeviceWaitingInBootLoader(); }, kTrayIconLatest);

    int firstPage = PAGE_INDEX_NONE;
    if (m_commandLine != QLatin1String(kHideSwitch) || m_bStartedHidden) {
        firstPage = ShowPage();
    } else {
        // Started for the tray: the hub goes away right after it is first shown. Without a
        // notification area a hidden hub could not be reached again, so it is minimised.
        platform::PostCall(this, [this] { TrayHasHost() ? hide() : showMinimized(); });
        m_bStartedHidden = true;
    }

    // The page takes the hub's place before the hub could be seen: the hub's window is not put
    // on screen for that moment, which would cost the page a window system round of its own.
    if (firstPage != PAGE_INDEX_NONE)
        setAttribute(Qt::WA_DontShowOnScreen);

    if (m_nDeviceCount == 1) {
        // The page's tile is already posted; the hub itself is not to be seen.
        setGeometry(-1, -1, 1, 1);
        return true;
    }
    LayOutTiles();
    return true;
}

void CSplitKeyboardWare::EnsureProgramIcon() {
    if (!m_hTrayIcon.isNull())
        return;
    m_hTrayIcon = platform::loadIconResource(kTrayIconId);
    // The pages, the hub's children, show it as well.
    setWindowIcon(m_hTrayIcon);
}

void CSplitKeyboardWare::AddTrayIcon() {
    EnsureProgramIcon();
    m_trayIcon.Add(m_hTrayIcon, QString::fromLatin1(CTrayIcon::kTip));
}

void CSplitKeyboardWare::LayOutTiles() {
    // The background is decoded when the hub is first painted; its size is known before.
    const QSize background = skinImageSize(kHubBackgroundPng);
    const QSize size = background.isEmpty() ? QSize(800, 681) : background;
    setGeometry(CentredOnWorkArea(size));
    PlaceTiles();
    m_bTilesLaidOut = true;
}

void CSplitKeyboardWare::PlaceTiles() {
    m_bTilesPlaced = true;
    for (const TileLayout& layout : kTileLayout) {
        CGdipButton* button = Tile(layout.tileId);
        button->Look().imageId = layout.pngId;
        button->setGeometry(layout.x, layout.y, kTileWidth, kTileHeight);
    }
    ShowTiles();
}

void CSplitKeyboardWare::ShowTiles() {
    for (const TileLayout& layout : kTileLayout)
        Tile(layout.tileId)->setVisible(layout.shown && isVisible());
}

void CSplitKeyboardWare::setVisible(bool visible) {
    // The first widget the program shows sets Qt's accessibility up, which waits for the
    // session bus (or for libdbus to find that there is none). A tile shown with the hub is
    // shown before the hub's window goes on screen, so the tiles follow the window; they are
    // in its first frame all the same, which is painted from the event loop.
    if (visible)
        EnsureProgramIcon();
    CommandDialog::setVisible(visible);
    if (visible && m_bTilesPlaced)
        ShowTiles();
}

void CSplitKeyboardWare::OnShow() {
    ShowPage();
}

int CSplitKeyboardWare::ShowPage() {
    qCInfo(lcHub) << "show, devices:" << m_nDeviceCount;
    if (m_nDeviceCount == 1) {
        for (const int pageIndex : kProbeOrder) {
            if (FindHidDevice(makeDeviceId(HID_VID, productOfPage(pageIndex))))
                m_nLastFound = pageIndex;
        }
        return PostTile(m_nLastFound);
    }
    if (m_nDeviceCount == 0) {
        platform::PostCommand(this, ID_TRAY_SWINFO);
        // The Zephyk does not count, yet it has a page: alone, it is the page to show.
        if (FindHidDevice(makeDeviceId(HID_VID, PID_ZEPHYK)))
            return PostTile(PAGE_INDEX_ZEPHYK);
        return PAGE_INDEX_NONE;
    }
    return PostTile(m_nLastPage);
}

void CSplitKeyboardWare::OnShowRequest() {
    // A relaunch that shows nothing looks dead: where no page opens, the hub comes up.
    if (ShowPage() == PAGE_INDEX_NONE)
        ShowHub();
}

void CSplitKeyboardWare::ShowHub() {
    qCInfo(lcHub) << "show the hub";
    if (!m_bTilesLaidOut)
        LayOutTiles(); // shrunk to one pixel at start for the one device's page
    ShowOnScreen();
    showNormal();
    raise();
    activateWindow();
}

void CSplitKeyboardWare::ShowOnScreen() {
    if (!testAttribute(Qt::WA_DontShowOnScreen))
        return;
    // Put on screen from its next show: hidden first, so that Qt maps it then.
    const bool shown = isVisible();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
    if (shown)
        show();
}

int CSplitKeyboardWare::PostTile(int pageIndex) {
    const UINT tile = tileOfPage(pageIndex);
    if (tile == 0)
        return PAGE_INDEX_NONE;
    platform::PostCommand(this, tile);
    return pageIndex;
}

void CSplitKeyboardWare::OnOpenPage(int pageIndex) {
    if (!isPageIndex(pageIndex))
        return;
    qCInfo(lcHub) << "open page" << pageIndex << PageModelName(pageIndex);
    for (const int other : kHideOrder) {
        if (other != pageIndex && pageSlot(other) != nullptr)
            pageSlot(other)->hide();
    }
    hide();
    ShowOnScreen();

    if (pageSlot(pageIndex) == nullptr) {
        EnsureProgramIcon();
        platform::CommandDialog* page = NewPage(pageIndex, this);
        setPageSlot(pageIndex, page);
        page->Create(PageTemplate(pageIndex), this);
        AfterFirstCreate(pageIndex);
    }
    // The hub stays hidden behind the page.
    if (QWidget* page = pageSlot(pageIndex)) {
        if (page->isMinimized())
            page->showNormal();
        page->show();
        page->raise();
        page->activateWindow();
        page->setFocus();
    }
    m_nLastPage = pageIndex;
    m_nLastFound = pageIndex;
}

void CSplitKeyboardWare::OnHideAll() {
    qCInfo(lcHub) << "hide all";
    // Whether the hub may go away depends on the icon: it is added now if it still waits.
    if (m_trayIconWait) {
        delete m_trayIconWait.data();
        AddTrayIcon();
    }
    hide();
    for (const int pageIndex : kHideOrder) {
        if (QWidget* page = pageSlot(pageIndex))
            page->hide();
    }
    if (!TrayHasHost()) {
        showMinimized();
        return;
    }
    for (const int pageIndex : kHideOrder) {
        if (auto* page = pageSlotAs<DevicePage>(pageIndex))
            page->EndIdleThreads();
    }
    // After the windows have given back theirs (posted by their hiding).
    platform::PostCall(this, [] { platform::releaseCachedMemory(); });
}

void CSplitKeyboardWare::OnExit() {
    qCInfo(lcHub) << "exit";
    RemoveTrayIconAndPages();
    OnOK();
}

void CSplitKeyboardWare::RemoveTrayIconAndPages() {
    delete m_trayIconWait.data();
    m_trayIcon.Remove();
    for (const int pageIndex : kDestroyOrder) {
        QWidget* page = pageSlot(pageIndex);
        if (page == nullptr)
            continue;
        if (auto* dialog = qobject_cast<platform::CommandDialog*>(page))
            dialog->DestroyWindow();
        delete page;
        setPageSlot(pageIndex, nullptr);
    }
}

void CSplitKeyboardWare::OnTrayOpenPage(UINT trayId) {
    for (const TrayTile& tray : kTrayTiles) {
        if (tray.trayId == trayId)
            platform::PostCommand(this, tray.tileId);
    }
}

void CSplitKeyboardWare::OnCheckProgramUpdate() {
    // Asked for while the hub is coming on screen (no device at start): the check loads the
    // download library, which waits until the hub has been painted.
    if (isVisible() && m_bTilesPlaced && m_bFirstErase) {
        m_bCheckAfterPaint = true;
        return;
    }
    qCInfo(lcHub) << "program update check";
    if (m_checkProgramUpdate)
        m_checkProgramUpdate();
}

void CSplitKeyboardWare::ProcessCommandLine() {
    ProcessCommandLine(m_commandLine, [this] { platform::PostCommand(this, ID_TRAY_SHOW); });
}

void CSplitKeyboardWare::ProcessCommandLine(const QString& commandLine,
                                            const std::function<void()>& postShow) {
    if (isShowCommandLine(commandLine)) {
        postShow();
        return;
    }
    SendLedSwitchesOffThread(commandLine);
}

void CSplitKeyboardWare::OnDestroy() {
    delete m_trayIconWait.data();
    m_trayIcon.Remove();
    delete g_pButtonKeyboard.data();
    g_pButtonKeyboard = nullptr;
}

void CSplitKeyboardWare::paintEvent(QPaintEvent*) {
    // Decoded when the hub is shown with its tiles, and let go of while it is hidden.
    if (m_hBackground.isNull() && m_bTilesPlaced) {
        if (const std::shared_ptr<const SkinFace> background = sharedSkinFace(kHubBackgroundPng))
            m_hBackground = background->Plain();
    }
    QPainter painter(this);
    DrawBackground(&painter, rect());
    if (m_bFirstErase) {
        m_bFirstErase = false;
        // Nothing but the background lies under the tiles.
        DrawTiles(m_hBackground);
    }
    StartDeferredCheck();
}

void CSplitKeyboardWare::StartDeferredCheck() {
    if (!m_bCheckAfterPaint)
        return;
    m_bCheckAfterPaint = false;
    platform::PostCall(this, [this] { OnCheckProgramUpdate(); });
}

void CSplitKeyboardWare::hideEvent(QHideEvent* event) {
    // Hidden before it was painted: the check waits no longer.
    StartDeferredCheck();
    // A hub in the tray keeps no picture: the next show decodes the background again and
    // gives it to the tiles anew.
    m_hBackground = QImage();
    m_bFirstErase = true;
    for (CGdipButton* button : Tiles()) {
        button->SetBackground(QImage());
        button->ResetStateImages();
    }
    CommandDialog::hideEvent(event);
}

std::array<CGdipButton*, 9> CSplitKeyboardWare::Tiles() const {
    return {m_btnSplitKeyboard, m_btnNumPad,    m_btnBleNumPad, m_btnMarrowin,  m_btnJostrel,
            m_btnHarvex,        m_btnHarvexPro, m_btnZephyk,    m_btnHarvex3389};
}

void CSplitKeyboardWare::DrawTiles(const QImage& picture) {
    for (CGdipButton* button : Tiles())
        button->SetBackground(picture);
}

void CSplitKeyboardWare::DrawBackground(QPainter* painter, const QRect& area) {
    if (m_hBackground.isNull())
        painter->fillRect(area, Qt::black);
    else
        painter->drawImage(area.topLeft(), m_hBackground, QRect(QPoint(0, 0), area.size()));
}

void CSplitKeyboardWare::keyPressEvent(QKeyEvent* event) {
    // Escape never cancels the hub.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CommandDialog::keyPressEvent(event);
}

void CSplitKeyboardWare::closeEvent(QCloseEvent* event) {
    // The window system's close ends the program the way the tray's Exit does.
    event->ignore();
    platform::PostCommand(this, ID_TRAY_EXIT);
}
