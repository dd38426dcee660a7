#pragma once

#include <functional>

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The hub's icon in the notification area. A double click runs onDoubleClick; a right
// click runs onMenu. Where the desktop has no notification area, the icon is only
// recorded as added.
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    void Add(const QIcon& icon, const QString& tip);
    void Remove();
    bool IsAdded() const { return m_added; }
    // Whether the icon is really shown: false where the desktop has no notification area.
    bool HasHost() const { return m_icon != nullptr; }

    std::function<void()> onDoubleClick;
    std::function<void()> onMenu;

    static constexpr char kTip[] = "Tolvarn Control Center";

private:
    QSystemTrayIcon* m_icon = nullptr;
    bool m_added = false;
};
