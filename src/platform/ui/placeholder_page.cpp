#include "platform/ui/placeholder_page.h"

#include "platform/command_ids.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

PlaceholderPage::PlaceholderPage(const QString& modelName, QWidget* hub)
    : CommandDialog(hub), m_modelName(modelName) {
    setObjectName(modelName);
    setWindowTitle(modelName);
    m_commands.on(IDC_PAGE_TO_TRAY, [this](UINT) { PostToHub(IDC_HUB_TO_TRAY); });
    m_commands.on(IDC_PAGE_SWINFO, [this](UINT) { PostToHub(ID_TRAY_SWINFO); });
    m_commands.on(IDC_PAGE_EXIT, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
    // IDOK exits the program as the Exit button does, while IDCANCEL only sends the hub to the
    // tray.
    m_commands.on(IDOK, [this](UINT) { PostToHub(ID_TRAY_EXIT); });
    m_commands.on(IDCANCEL, [this](UINT) { PostToHub(IDC_HUB_TO_TRAY); });
}

bool PlaceholderPage::OnInitDialog() {
    setFixedSize(480, 260);
    setStyleSheet(
        QStringLiteral("QDialog { background: #1b2230; } QLabel { color: #e8edf5; }"
                       "QPushButton { background: #2d3a50; color: #e8edf5; border: 1px solid #4a5d80;"
                       " border-radius: 4px; padding: 6px 14px; }"
                       "QPushButton:hover { background: #3a4b68; }"));
    auto* name = new QLabel(m_modelName, this);
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(32);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    auto* note = new QLabel(tr("The settings of this model are not available in this version."), this);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    // m_status stays null until this point, so status text set earlier is dropped and reads back
    // empty.
    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignCenter);

    auto* toTray = new QPushButton(tr("To tray"), this);
    auto* update = new QPushButton(tr("Program update"), this);
    auto* exit = new QPushButton(tr("Exit"), this);
    // With auto-default off, no button becomes the default when it takes focus, so Enter presses
    // none of them.
    for (QPushButton* button : {toTray, update, exit})
        button->setAutoDefault(false);
    BindButton(toTray, IDC_PAGE_TO_TRAY);
    BindButton(update, IDC_PAGE_SWINFO);
    BindButton(exit, IDC_PAGE_EXIT);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(toTray);
    buttons->addWidget(update);
    // The stretch pushes Exit to the right, apart from the other two.
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    // The stretches above and below keep the three labels centred in the fixed height.
    layout->addStretch();
    layout->addWidget(name);
    layout->addWidget(note);
    layout->addWidget(m_status);
    layout->addStretch();
    layout->addLayout(buttons);
    return true;
}

void PlaceholderPage::SetStatusText(const QString& text) {
    if (m_status != nullptr)
        m_status->setText(text);
}

QString PlaceholderPage::StatusText() const {
    return m_status != nullptr ? m_status->text() : QString();
}

void PlaceholderPage::PostToHub(UINT id) {
    PostCommand(parentWidget(), id);
}

} // namespace platform
