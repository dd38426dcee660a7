#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace platform {

// One copy of the program per user. The first copy holds a lock on a file and listens on a
// local socket, both in the user's runtime folder; a later copy finds the lock taken and
// asks the first one to show itself. The first copy takes only that request, and only
// from a peer running as the same user.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder empty: the user's runtime folder.
    explicit SingleInstance(const QString& name = QStringLiteral("TOLVARNCONTROLCENTER"), QString folder = {},
                            QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the lock and so is the first copy.
    bool tryBecomeFirst();
    // After tryBecomeFirst() failed: what keeps the lock from being taken at all (a folder
    // or a symbolic link in its place), in words for the user; empty when another copy
    // holds it.
    const QString& blocker() const { return m_blocker; }
    // First copy: starts taking show requests. False when the socket cannot be set up.
    bool listen();
    bool isListening() const { return m_listener >= 0; }

    // Later copy: asks the first copy to show itself; false when none listens.
    bool sendShowRequest() const;
    // What is in the way of the socket (a folder, a link, anything but a socket), in words
    // for the user; empty when nothing is.
    QString socketBlocker() const;

    QString socketPath() const;
    QString lockPath() const;

    // The one request a later copy sends.
    static QByteArray showRequest();

signals:
    void showRequested();

private:
    void acceptConnections();
    void stopListening();

    QString m_name;
    QString m_folder;
    QString m_blocker;
    int m_lock = -1;
    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
};

// The runtime folder, when it belongs to this user and nobody else can enter it.
QString privateRuntimeFolder();

} // namespace platform
