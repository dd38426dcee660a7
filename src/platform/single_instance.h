#pragma once

#include <memory>

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace platform {

// One copy of the program per user. The first copy holds a lock file and listens on a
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

    // True when this process holds the lock and so is the first copy.
    bool tryBecomeFirst();
    // First copy: starts taking show requests. False when the socket cannot be set up.
    bool listen();
    bool isListening() const { return m_server != nullptr && m_server->isListening(); }

    // Later copy: asks the first copy to show itself; false when none listens.
    bool sendShowRequest() const;

    QString socketPath() const;
    QString lockPath() const;

    // The one request a later copy sends.
    static QByteArray showRequest();

signals:
    void showRequested();

private:
    void acceptConnections();

    QString m_name;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

// The runtime folder, when it belongs to this user and nobody else can enter it.
QString privateRuntimeFolder();

} // namespace platform
