#pragma once

#include "device/device_update.h"
#include "macros/device_macro_list.h"
#include "macros/device_macro_store.h"
#include "macros/macro.h"
#include "macros/macro_file.h"
#include "macros/ui/macro_routing.h"
#include "platform/raw_input_targets.h"
#include "platform/ui/command_dialog.h"

#include <functional>
#include <memory>

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QString>

class CGdipButton;
class CTextProgressCtrl;
class QLabel;
class QListWidget;
class QMouseEvent;

// The macro manager: the PC macros (theMacros, kept in the macro file) on the left, the
// macros of the device that opened it (theDeviceMacros, its macro store) on the right.
// Every change of the PC list is saved to the macro file at once. "=>" or dragging a PC
// macro onto the device list converts it for the device; APPLY writes the device list into
// the device's store and closes; deleting a device macro writes the store at once.
//
// The opener builds it on its stack, sets the target and erase block of m_DeviceUpdate and
// m_nDeviceKind, and runs DoModal: IDOK when APPLY wrote the store. While it exists, raw
// input reaches the macro dialogs through it.
//
// theDeviceMacros is the window's own from its opening until it ends (DeviceMacroHold): a
// page that reads its device meanwhile (a replug, a reload) changes neither what it shows nor
// what APPLY writes. A damaged store is told, and the store last read or written whole is
// offered back.
class CMacroDlg : public platform::CommandDialog, public rawinput::MacroRouteTarget {
    Q_OBJECT
public:
    static constexpr UINT IDD = 788;
    static constexpr UINT IDC_MACRO_LIST = 1471;
    static constexpr UINT IDC_DEVICE_MACRO_LIST = 1472;
    static constexpr UINT IDC_MACRO_GAUGE = 1002;
    static constexpr UINT IDC_MACRO_REC = 1497;
    static constexpr UINT IDC_MACRO_NEW = 1496;
    static constexpr UINT IDC_MACRO_OPEN = 7;
    static constexpr UINT IDC_MACRO_ADD_FILE = 8;
    static constexpr UINT IDC_MACRO_SAVE_AS = 6;
    static constexpr UINT IDC_MACRO_EDIT = 1498;
    static constexpr UINT IDC_MACRO_DELETE = 1500;
    static constexpr UINT IDC_MACRO_COPY = 1499;
    static constexpr UINT IDC_MACRO_TO_DEVICE = 1503;
    static constexpr UINT IDC_DEVICE_MACRO_DELETE = 1501;
    static constexpr UINT IDC_MACRO_HELP = 1504;

    static constexpr UINT PNG_SKIN = 241;
    static constexpr UINT PNG_BUTTON = 242;
    static constexpr UINT PNG_CLOSE = 243;
    static constexpr UINT PNG_HELP = 244;
    static constexpr UINT PNG_TO_DEVICE = 245;
    static constexpr UINT BMP_MACRO_LARGE = 817;
    static constexpr UINT BMP_MACRO_SMALL = 820;
    static constexpr UINT ICON_PROGRAM = 128;
    static constexpr int kSkinWidth = 600;
    static constexpr int kSkinHeight = 560;

    // The pause before the PC macros are saved after a change made in another window.
    static constexpr int kSavePauseMs = 200;

    explicit CMacroDlg(QWidget* parent = nullptr);
    ~CMacroDlg() override;

    // Set by the opener before DoModal.
    CDeviceUpdate m_DeviceUpdate;
    int m_nDeviceKind = MACRO_DEVICE_MOUSE;

    // The file the PC macros are loaded from and saved to.
    QString m_strMacroFile;
    // PC macro being dragged, or last sent with "=>"; -1 for none.
    int m_nDragIndex = -1;

    // Raw input from the hub, handed to the open macro dialog.
    static void RouteRawKeyboard(const RAWKEYBOARD* record);
    static void RouteRawMouse(const RAWMOUSE* record);
    void RouteRawKeyboard(const RAWKEYBOARD& record) override;
    void RouteRawMouse(const RAWMOUSE& record) override;

    // "=>" and the drop: the macro converted into theDeviceMacros, or message 140.
    bool AddDeviceMacro(const CMacro& macro);
    // theDeviceMacros into the device's store. A failure is shown and gives false. An empty
    // list replaces a store with macros only after the user deleted them (userDeleted).
    bool SendToDevice(bool userDeleted = false);
    // Whether the device's store was read, so that writing it loses nothing.
    bool StoreRead() const;

    // The commands, also reached through the buttons.
    void OnRec();
    void OnNew();
    void OnEdit();
    void OnCopy();
    void OnDelete();
    void OnToDevice();
    void OnDeleteDevice();
    void OnApply();
    // Closing without writing (the close button, Esc, the window's close).
    void OnClose();
    void OnSaveAs();
    void OnOpen();
    void OnAddFile();
    void OnDblClkMacroList(int row);
    void OnDblClkDeviceList(int row);

    QListWidget& MacroList() const { return *m_listMacros; }
    QListWidget& DeviceMacroList() const { return *m_listDeviceMacros; }
    CTextProgressCtrl& Gauge() const { return *m_gauge; }
    CGdipButton* Button(UINT id) const;
    const QImage& Skin() const { return m_skin; }
    bool Dragging() const { return m_dragImage != nullptr; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeControls();
    void LoadSkin();
    void SetCaptions();
    void MakeStore();
    void ReadDeviceStore();
    void RebuildMacroRows();
    void RebuildDeviceRows();
    void SelectOnly(QListWidget& list, int row);
    int SelectedRow(const QListWidget& list) const;
    void UpdateGauge();
    void SaveMacros(bool pause);
    void ReportFileProblem(const QString& message);
    void RunOffThread(const std::function<void()>& job);
    // Reads a macro file on a worker while the dialog waits, taking no command.
    MacroFileRead ReadMacroFileOffThread(const QString& path);
    UINT StoreLimit() const;

    // The drag of a PC macro onto the device list.
    bool OnMacroListMouse(QMouseEvent& event);
    void BeginDrag(int row, QPoint screen);
    void MoveDrag(QPoint screen);
    void EndDrag(QPoint screen);

    QListWidget* m_listMacros = nullptr;
    QListWidget* m_listDeviceMacros = nullptr;
    CTextProgressCtrl* m_gauge = nullptr;
    std::vector<CGdipButton*> m_buttons;
    std::unique_ptr<DeviceMacroHold> m_hold;
    std::unique_ptr<DeviceMacroStore> m_store;
    QImage m_skin;
    QIcon m_icon;
    bool m_bFirstErase = true;
    bool m_busy = false;
    int m_pressRow = -1;
    QPoint m_pressPoint;
    QLabel* m_dragImage = nullptr;
};

// The open macro manager, or null.
extern CMacroDlg* g_pMacroDlg;
// The two image lists the manager's lists share: 32 x 32 and 16 x 16, image 0 for every row.
extern QIcon* g_MacroImagesLarge;
extern QIcon* g_MacroImagesSmall;
