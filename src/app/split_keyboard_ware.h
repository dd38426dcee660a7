#pragma once

#include "app/tray_icon.h"
#include "platform/program_version.h"
#include "platform/ui/command_dialog.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>

#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QString>

class CGdipButton;

// The hub: the program's borderless main window with one tile per model. It finds the
// connected devices, opens the model pages and keeps them in the page slots until the
// program ends, owns the tray icon and carries out the command line. Pages talk to it by
// posting IDC_HUB_TO_TRAY, ID_TRAY_EXIT and ID_TRAY_SWINFO.
class CSplitKeyboardWare : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 159;
    // The program's own version: 1.29.
    static constexpr DWORD kSwVersion = PROGRAM_VERSION;
    // The tray icon is added once the first window was painted, or after this at the latest.
    static constexpr std::chrono::milliseconds kTrayIconLatest{1000};

    explicit CSplitKeyboardWare(QString commandLine, QWidget* parent = nullptr);
    ~CSplitKeyboardWare() override;

    void setVisible(bool visible) override;

    // Makes the window (OnInitDialog); DoModal does it when it has not been done.
    bool Create() { return CommandDialog::Create(IDD, nullptr); }

    void OnShow();
    // A second copy's show request: OnShow, or the hub itself where OnShow opens no page.
    void OnShowRequest();
    void OnOpenPage(int pageIndex);
    void OnHideAll();
    void OnExit();
    // What OnExit does besides ending the hub's loop; also for a loop that ended otherwise
    // (the whole program asked to quit).
    void RemoveTrayIconAndPages();
    void OnTrayOpenPage(UINT trayId);
    void OnCheckProgramUpdate();

    // Carries out this process's command line against this hub.
    void ProcessCommandLine();
    // An empty command line or "/hide" runs postShow; anything else is sent to the split
    // keyboard as LED switches.
    static void ProcessCommandLine(const QString& commandLine, const std::function<void()>& postShow);

    // What ID_TRAY_SWINFO starts: the program update check.
    void SetProgramUpdateCheck(std::function<void()> check) { m_checkProgramUpdate = std::move(check); }

    CTrayIcon& TrayIcon() { return m_trayIcon; }
    // Whether the tray icon can bring a hidden hub back. Without a notification area the
    // hub is never hidden away, only minimised.
    bool TrayHasHost() const;
    // Tests stand in for a desktop's notification area.
    static void AssumeTrayHostForTesting(bool assume);
    // The hub's command table, for the services that add commands to it (hub_services.h).
    platform::CommandMap& Commands() { return m_commands; }
    CGdipButton* Tile(UINT tileId) const;
    const QString& CommandLine() const { return m_commandLine; }
    int DeviceCount() const { return m_nDeviceCount; }
    void SetDeviceCount(int count) { m_nDeviceCount = count; }
    int LastFound() const { return m_nLastFound; }
    int LastPage() const { return m_nLastPage; }
    bool StartedHidden() const { return m_bStartedHidden; }
    const QString& DataFolder() const { return m_strDataFolder; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildCommandMap();
    void PlaceTiles();
    // Those the layout shows, once the hub itself is shown.
    void ShowTiles();
    void LayOutTiles();
    // The page whose tile was posted; PAGE_INDEX_NONE when none was.
    int ShowPage();
    void ShowHub();
    // Ends the start's keeping of the hub off the screen.
    void ShowOnScreen();
    std::array<CGdipButton*, 9> Tiles() const;
    // Every tile takes the hub's picture under it as its background.
    void DrawTiles(const QImage& picture);
    void DrawBackground(QPainter* painter, const QRect& area);
    // The page posted, or PAGE_INDEX_NONE for an index without a tile.
    int PostTile(int pageIndex);
    void StartDeferredCheck();
    void AddTrayIcon();
    // Reads the program's icon and gives it to the hub's windows, when a window or the tray
    // first shows it.
    void EnsureProgramIcon();

    QString m_commandLine;
    DWORD m_nSwVersion = kSwVersion;
    QImage m_hBackground;
    bool m_bFirstErase = true;
    // A program update check waits for the hub's first paint.
    bool m_bCheckAfterPaint = false;
    // The hub has its full size and its tiles (not the one pixel it shrinks to for one device).
    bool m_bTilesPlaced = false;
    CGdipButton* m_btnSplitKeyboard;
    CGdipButton* m_btnNumPad;
    CGdipButton* m_btnBleNumPad;
    CGdipButton* m_btnMarrowin;
    CGdipButton* m_btnJostrel;
    CGdipButton* m_btnHarvex;
    CGdipButton* m_btnHarvexPro;
    CGdipButton* m_btnZephyk;
    CGdipButton* m_btnHarvex3389;
    QIcon m_hTrayIcon;
    bool m_bStartedHidden = false;
    bool m_bTilesLaidOut = false;
    int m_nDeviceCount = 0;
    int m_nLastFound = 0;
    int m_nLastPage = 0;
    QString m_strDataFolder;
    CTrayIcon m_trayIcon;
    // Until the icon is added after the first paint.
    QPointer<QObject> m_trayIconWait;
    std::function<void()> m_checkProgramUpdate;
};
