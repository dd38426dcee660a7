/*
 * Shows the hub's icon in the notification area, or polls for one until it appears, and turns the
 * area's activations into onDoubleClick and onMenu calls. Add records the icon and tip so that
 * ShowInHost can build the QSystemTrayIcon later, and Remove stops both timers and deletes it.
 */
#include "app/tray_icon.h"

#include "app/hub_log.h"
#include "platform/clock.h"

#include <algorithm>

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

namespace {

std::function<bool()>& hostCheck() {
    static std::function<bool()> check;
    return check;
}

} // namespace

CTrayIcon::CTrayIcon(QObject* parent)
    : QObject(parent), m_hostPoll(new QTimer(this)), m_singleActivation(new QTimer(this)) {
    // Polls with a doubling wait: starting at 2000 ms, the waits run 4000, 8000, 16000 and 32000,
    // then stay at 60000 when scaledMs leaves them as they are.
    connect(m_hostPoll, &QTimer::timeout, this, [this] {
        if (!HostAvailable()) {
            m_hostPoll->setInterval(
                std::min(m_hostPoll->interval() * 2, platform::Clock::scaledMs(kHostPollLongestMs)));
            return;
        }
        m_hostPoll->stop();
        ShowInHost();
        qCInfo(lcHub) << "notification area appeared";
        emit hostAppeared();
    });
    m_singleActivation->setSingleShot(true);
    // Runs when a single activation was not followed by a double click within the double-click
    // time.
    connect(m_singleActivation, &QTimer::timeout, this, [this] {
        if (onDoubleClick)
            onDoubleClick();
    });
}

CTrayIcon::~CTrayIcon() {
    Remove();
}

void CTrayIcon::SetHostCheckForTesting(std::function<bool()> check) {
    hostCheck() = std::move(check);
}

bool CTrayIcon::HostAvailable() {
    // A test's check, once set, replaces Qt's answer until it is set empty again.
    return hostCheck() ? hostCheck()() : QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::Add(const QIcon& icon, const QString& tip) {
    // Adding twice does nothing; after a Remove the icon can be added again.
    if (m_added)
        return;
    m_added = true;
    m_image = icon;
    m_tip = tip;
    qCInfo(lcHub) << "tray icon added";
    if (HostAvailable())
        ShowInHost();
    else
        m_hostPoll->start(platform::Clock::scaledMs(kHostPollMs));
}

void CTrayIcon::ShowInHost() {
    m_icon = new QSystemTrayIcon(m_image, this);
    m_icon->setToolTip(m_tip);
    connect(m_icon, &QSystemTrayIcon::activated, this, &CTrayIcon::OnActivated);
    m_icon->show();
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        // From now on, single activations only start double clicks, so they never start the timer
        // again.
        m_doubleClicksSeen = true;
        m_singleActivation->stop();
        if (onDoubleClick)
            onDoubleClick();
        break;
    case QSystemTrayIcon::Trigger:
        if (!m_doubleClicksSeen) {
            const QStyleHints* hints = QGuiApplication::styleHints();
            m_singleActivation->start(platform::Clock::scaledMs(hints->mouseDoubleClickInterval()));
        }
        break;
    case QSystemTrayIcon::Context:
        if (onMenu)
            onMenu();
        break;
    default:
        break;
    }
}

void CTrayIcon::Remove() {
    if (!m_added)
        return;
    m_added = false;
    // Stopping both timers keeps a pending poll or single activation from firing after the icon is
    // gone.
    m_hostPoll->stop();
    m_singleActivation->stop();
    qCInfo(lcHub) << "tray icon removed";
    if (m_icon != nullptr) {
        m_icon->hide();
        delete m_icon;
        m_icon = nullptr;
    }
}
