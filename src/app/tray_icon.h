#pragma once

#include <functional>

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class QTimer;

// The hub's icon in the notification area. A double click runs onDoubleClick; a right
// click runs onMenu. Where the desktop has no notification area, the icon is recorded as
// added and is shown as soon as one turns up (a session that starts the program before its
// panel).
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    void Add(const QIcon& icon, const QString& tip);
    void Remove();
    bool IsAdded() const { return m_added; }
    // Whether the icon is really shown: false while the desktop has no notification area.
    bool HasHost() const { return m_icon != nullptr; }

    // What the notification area reports. Some report a click as a single activation and
    // never a double click (StatusNotifierItem); there the activation does what the double
    // click does, once the double-click time has passed without a double click. Once a
    // double click has come, single activations are only the first halves of double clicks.
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

    std::function<void()> onDoubleClick;
    std::function<void()> onMenu;

    static constexpr char kTip[] = "Tolvarn Control Center";
    // A missing notification area is looked for after kHostPollMs, then at twice the
    // interval each time, up to kHostPollLongestMs: a panel that starts with the session
    // is found at once, a desktop without one costs next to nothing.
    static constexpr int kHostPollMs = 2000;
    static constexpr int kHostPollLongestMs = 60000;

    // Whether the desktop has a notification area now; tests stand in for the desktop.
    // Empty: ask Qt.
    static void SetHostCheckForTesting(std::function<bool()> check);

signals:
    // The icon is shown in a notification area that was not there when it was added.
    void hostAppeared();

private:
    static bool HostAvailable();
    void ShowInHost();

    QSystemTrayIcon* m_icon = nullptr;
    QTimer* m_hostPoll;
    QTimer* m_singleActivation;
    QIcon m_image;
    QString m_tip;
    bool m_added = false;
    bool m_doubleClicksSeen = false;
};
