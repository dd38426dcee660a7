#include "app/tray_icon.h"

#include "app/hub_log.h"

#include <QSystemTrayIcon>

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent) {}

CTrayIcon::~CTrayIcon() {
    Remove();
}

void CTrayIcon::Add(const QIcon& icon, const QString& tip) {
    if (m_added)
        return;
    m_added = true;
    qCInfo(lcHub) << "tray icon added";
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setToolTip(tip);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick && onDoubleClick)
            onDoubleClick();
        else if (reason == QSystemTrayIcon::Context && onMenu)
            onMenu();
    });
    m_icon->show();
}

void CTrayIcon::Remove() {
    if (!m_added)
        return;
    m_added = false;
    qCInfo(lcHub) << "tray icon removed";
    if (m_icon != nullptr) {
        m_icon->hide();
        delete m_icon;
        m_icon = nullptr;
    }
}
