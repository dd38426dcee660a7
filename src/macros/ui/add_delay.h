#pragma once

#include "macros/macro_event.h"
#include "platform/ui/command_dialog.h"

class QLineEdit;
class QLabel;

// The editor's item dialog for one plain delay. Type 0 in event opens it in add mode (the
// field starts from the DelayTime setting); any other type edits that event. OK hands
// back a plain delay of the field's milliseconds, 0 .. 4294967.
class CAddDelay : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 130;
    static constexpr UINT IDC_DELAY_LABEL = 1521;
    static constexpr UINT IDC_DELAY = 1006;
    static constexpr UINT IDC_MS_LABEL = 1522;
    static constexpr UINT IDS_EDIT = 181;
    static constexpr UINT IDS_MS = 235;

    explicit CAddDelay(QWidget* parent = nullptr);
    ~CAddDelay() override;

    int delay = 100;
    int kind = 0;
    int spread = 0;
    MacroEvent event{0, 0, 0, 0};
    int x = 0;
    int y = 0;

    void OnOK();
    QLineEdit& DelayEdit() const { return *m_delay; }

protected:
    bool OnInitDialog() override;

private:
    QLabel* m_delayLabel;
    QLineEdit* m_delay;
    QLabel* m_msLabel;
};
