#pragma once

#include "devsim/simulator.h"

#include <memory>
#include <string>

#include <QTemporaryDir>

namespace testsupport {

// A temporary virtual HID bus served by an in-process simulator, installed as the
// program's HID backend for the lifetime of the object.
class SimulatedBus {
public:
    SimulatedBus();
    ~SimulatedBus();
    SimulatedBus(const SimulatedBus&) = delete;
    SimulatedBus& operator=(const SimulatedBus&) = delete;

    devsim::Simulator& simulator() { return *m_simulator; }
    std::string folder() const { return m_folder.path().toStdString(); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<devsim::Simulator> m_simulator;
};

} // namespace testsupport
