#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// SIGTERM, SIGINT and SIGHUP (a session that ends, Ctrl+C, a closed terminal) as a Qt
// signal on the thread that made the object, so that the program ends the way its Exit
// does. The handler only writes the signal's number into a pipe; everything else happens
// in the event loop. Each signal is taken once: a second one of the same kind, while the
// program is still ending, ends it at once.
//
// One object at a time takes the signals; the previous handlers come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the signals could not be taken (another object has them, or no pipe).
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    int m_readFd = -1;
    int m_writeFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace platform
