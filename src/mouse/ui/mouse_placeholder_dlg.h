#pragma once

#include "device/hid_protocol.h"
#include "platform/ui/placeholder_page.h"

// What the four mouse model dialogs share for now: the model's name, and the boot-mode
// check that the hub runs once after creating the dialog.
class MousePlaceholderDlg : public platform::PlaceholderPage {
    Q_OBJECT
public:
    MousePlaceholderDlg(const QString& modelName, WORD productId, QWidget* hub);

    WORD ProductId() const { return m_productId; }
    bool IsConnected() const { return m_bConnected; }
    int ProbeRuns() const { return m_nProbeRuns; }

protected:
    // The check of the dialog in page slot pageIndex; nothing when the slot is empty.
    static UINT RunProbe(int pageIndex);

private:
    void Probe();

    WORD m_productId;
    bool m_bConnected = false;
    int m_nProbeRuns = 0;
};
