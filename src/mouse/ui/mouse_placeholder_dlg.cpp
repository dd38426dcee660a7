#include "mouse/ui/mouse_placeholder_dlg.h"

#include "platform/ui/page_slots.h"

MousePlaceholderDlg::MousePlaceholderDlg(const QString& modelName, MouseFamilyIndex family, WORD productId,
                                         int updateKind, const QString& infoPath, QWidget* hub)
    : PlaceholderPage(modelName, makeDeviceId(HID_VID, productId), updateKind, infoPath, hub,
                      mouseFamily(family)) {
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
    // Which device a waiting boot loader belongs to is asked once the firmware pages exist;
    // until then the link state is shown as it is.
    ShowStatus();
}
