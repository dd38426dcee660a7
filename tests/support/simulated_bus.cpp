/*
 * Starts a simulator on the temporary folder and points a virtual HID bus at that same folder;
 * teardown removes the backend first.
 */
#include "support/simulated_bus.h"

#include "platform/virtual_hid_bus.h"

namespace testsupport {

SimulatedBus::SimulatedBus() : m_simulator(std::make_unique<devsim::Simulator>(folder())) {
    platform::setHidBackendForTesting(std::make_shared<platform::VirtualHidBus>(folder()));
}

SimulatedBus::~SimulatedBus() {
    platform::setHidBackendForTesting(nullptr);
    m_simulator.reset();
}

} // namespace testsupport
