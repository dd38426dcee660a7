#pragma once

#include "devicepage/ui/placeholder_page.h"
#include "mouse/mouse_family.h"

// What the four mouse model dialogs share for now: the model's name, the family's command
// layer, the mouse's four interfaces, and the boot-mode check that the hub runs once after
// creating the dialog.
class MousePlaceholderDlg : public PlaceholderPage {
    Q_OBJECT
public:
    MousePlaceholderDlg(const QString& modelName, MouseFamilyIndex family, WORD productId, int updateKind,
                        const QString& infoPath, QWidget* hub);

    int ProbeRuns() const { return m_nProbeRuns; }

protected:
    std::vector<OwnInterface> OwnInterfaces() const override { return kMouseInterfaces; }
    // The check of the dialog in page slot pageIndex; nothing when the slot is empty.
    static UINT RunProbe(int pageIndex);

private:
    void Probe();

    int m_nProbeRuns = 0;
};
