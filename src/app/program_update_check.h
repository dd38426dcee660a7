#pragma once

#include "app/program_update.h"
#include "platform/worker.h"

#include <atomic>

#include <QObject>

// The background check for a newer version of the program: downloads the info file into
// memory, reads the version from it and records it in the state it was given (on the
// user-interface thread). One check runs at a time in the whole program.
class CProgramUpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit CProgramUpdateCheck(ProgramUpdateState& state, QObject* parent = nullptr);
    // Stops a running check and waits for it.
    ~CProgramUpdateCheck() override;

    // OnCheckProgramUpdate: starts a check unless one runs; false when none was started.
    bool Start();
    bool IsRunning() const;

signals:
    // After every check, whatever its outcome; newVersion when it found a greater version.
    void finished(bool newVersion);

private:
    ProgramUpdateState& m_state;
    std::atomic<bool> m_cancel{false};
    platform::Worker m_worker{this};
};
