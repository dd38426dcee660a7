#pragma once

#include "platform/ui/command_dialog.h"

#include <QString>

class QLabel;

namespace platform {

// A model page that shows only its model's name and talks to the hub, its parent, by
// posting the hub's commands: to the tray, exit, and the program update check.
class PlaceholderPage : public CommandDialog {
    Q_OBJECT
public:
    PlaceholderPage(const QString& modelName, QWidget* hub);

    const QString& ModelName() const { return m_modelName; }
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // Ids of the page's own buttons.
    static constexpr UINT IDC_PAGE_TO_TRAY = 1001;
    static constexpr UINT IDC_PAGE_SWINFO = 1002;
    static constexpr UINT IDC_PAGE_EXIT = 1003;

protected:
    bool OnInitDialog() override;
    // Posts id to the hub.
    void PostToHub(UINT id);

private:
    QString m_modelName;
    QLabel* m_status = nullptr;
};

} // namespace platform
