#include "mouse/ui/mouse_placeholder_dlg.h"

#include "device/hid_transport.h"
#include "platform/ui/page_slots.h"

MousePlaceholderDlg::MousePlaceholderDlg(const QString& modelName, WORD productId, QWidget* hub)
    : PlaceholderPage(modelName, hub), m_productId(productId) {
    // A mouse dialog's OK only sends everything to the tray; its Exit ends the program.
    m_commands.on(IDOK, [this](UINT) { PostToHub(IDC_HUB_TO_TRAY); });
}

UINT MousePlaceholderDlg::RunProbe(int pageIndex) {
    // A minimised dialog is not checked.
    auto* dialog = pageSlotAs<MousePlaceholderDlg>(pageIndex);
    if (dialog != nullptr && !dialog->isMinimized())
        dialog->Probe();
    return 0;
}

void MousePlaceholderDlg::Probe() {
    ++m_nProbeRuns;
    // Which device a waiting boot loader belongs to is asked once the firmware pages
    // exist; until then a waiting boot loader is only reported.
    m_bConnected = FindHidDevice(makeDeviceId(HID_VID, m_productId));
    if (m_bConnected)
        SetStatusText(tr("Connected"));
    else if (FindHidDevice(makeDeviceId(BOOT_VID, BOOT_PID)))
        SetStatusText(tr("A device waits in its boot loader"));
    else
        SetStatusText(tr("Not connected"));
}
