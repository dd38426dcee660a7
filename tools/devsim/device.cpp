/*
 * Each member takes the core's lock before touching the device, so calls from test threads are
 * serialized with the simulator serving the device. Most members read or write one field of
 * m_state. Presence, sockets, held reports and connections are handed to the core, which gets this
 * device as its argument. The flash accessors first pass the region number through checkedRegion.
 * setMode emulates a restart by unplugging and, if the device was present, plugging it back in
 * under the new mode.
 */
#include "devsim/device.h"

#include "device/hid_protocol.h"
#include "devsim/core.h"
#include "platform/virtual_hid_bus.h"

#include <stdexcept>

namespace devsim {
namespace {

// Rejects region numbers outside 1..kFlashRegionCount, so DeviceState::region never hands the
// flash accessors a nullptr. For example, 0 and 5 throw std::invalid_argument, while 3 is returned
// unchanged.
std::uint8_t checkedRegion(std::uint8_t region) {
    if (region < 1 || region > kFlashRegionCount)
        throw std::invalid_argument("flash region " + std::to_string(region) + " does not exist");
    return region;
}

} // namespace

// m_applicationIds is declared before m_state, so it is initialized from state.applicationIds
// before state is moved into m_state.
Device::Device(detail::Core& core, DeviceState state, std::optional<Product> product,
               std::vector<InterfaceLayout> interfaces, std::string stateFolderName)
    : m_core(core), m_product(product), m_applicationIds(state.applicationIds),
      m_interfaces(std::move(interfaces)), m_stateFolderName(std::move(stateFolderName)),
      m_state(std::move(state)) {}

Mode Device::mode() const {
    auto guard = m_core.lock();
    return m_state.mode;
}

bool Device::present() const {
    auto guard = m_core.lock();
    return m_present;
}

UsbIds Device::currentIds() const {
    auto guard = m_core.lock();
    return m_state.currentIds();
}

std::vector<std::string> Device::socketNames() const {
    auto guard = m_core.lock();
    return m_core.socketNames(*this);
}

// wait_for with a predicate releases the core lock while waiting and rechecks after every
// presenceChanged notification. It returns true at once if the device is already present in that
// mode, and otherwise returns the predicate's value when the timeout expires.
bool Device::waitForMode(Mode mode, std::chrono::milliseconds timeout) const {
    auto guard = m_core.lock();
    return m_core.presenceChanged().wait_for(guard, timeout,
                                             [&] { return m_present && m_state.mode == mode; });
}

std::uint32_t Device::firmwareVersion() const {
    auto guard = m_core.lock();
    return m_state.firmwareVersion;
}

void Device::setFirmwareVersion(std::uint32_t version) {
    auto guard = m_core.lock();
    m_state.firmwareVersion = version;
}

void Device::setVersionAfterFlash(std::optional<std::uint32_t> version) {
    auto guard = m_core.lock();
    m_state.versionAfterFlash = version;
}

std::optional<std::uint32_t> Device::versionAfterFlash() const {
    auto guard = m_core.lock();
    return m_state.versionAfterFlash;
}

std::vector<std::uint8_t> Device::readFlash(std::uint8_t region, std::uint32_t address,
                                            std::uint32_t length) const {
    auto guard = m_core.lock();
    // The region is checked while the lock is held; if it throws, the guard's destructor releases
    // the lock.
    return m_state.region(checkedRegion(region))->read(address, length);
}

void Device::writeFlash(std::uint8_t region, std::uint32_t address, std::span<const std::uint8_t> bytes) {
    auto guard = m_core.lock();
    m_state.region(checkedRegion(region))->write(address, bytes);
}

void Device::eraseFlash(std::uint8_t region, std::uint32_t address, std::uint32_t length) {
    auto guard = m_core.lock();
    m_state.region(checkedRegion(region))->erase(address, length);
}

void Device::setIdRecords(UsbIds ids) {
    auto guard = m_core.lock();
    // m_product decides whether the head of the id block is left alone, as it is for the NumPad
    // and the mice.
    writeIdRecords(*m_state.region(REGION_DATAFLASH), ids, m_product);
}

std::array<std::uint8_t, 6> Device::leds() const {
    auto guard = m_core.lock();
    return m_state.leds;
}

void Device::setLeds(const std::array<std::uint8_t, 6>& states) {
    auto guard = m_core.lock();
    m_state.leds = states;
}

std::uint8_t Device::battery() const {
    auto guard = m_core.lock();
    return m_state.battery;
}

void Device::setBattery(std::uint8_t percent) {
    auto guard = m_core.lock();
    m_state.battery = percent;
}

std::uint8_t Device::layer() const {
    auto guard = m_core.lock();
    return m_state.layer;
}

void Device::setLayer(std::uint8_t layer) {
    auto guard = m_core.lock();
    m_state.layer = layer;
}

std::uint8_t Device::ledMode() const {
    auto guard = m_core.lock();
    return m_state.ledMode;
}

void Device::setLedMode(std::uint8_t mode) {
    auto guard = m_core.lock();
    m_state.ledMode = mode;
}

std::uint32_t Device::registerValue(std::uint8_t reg) const {
    auto guard = m_core.lock();
    const auto it = m_state.registers.find(reg);
    // find is used because operator[] would insert on a miss and cannot be used on the const map;
    // a register never set reads as 0.
    return it == m_state.registers.end() ? 0 : it->second;
}

void Device::setRegister(std::uint8_t reg, std::uint32_t value) {
    auto guard = m_core.lock();
    m_state.registers[reg] = value;
}

std::array<std::uint8_t, kInfoBlockSize> Device::infoBlock() const {
    auto guard = m_core.lock();
    return m_state.info;
}

void Device::setInfoBlock(const std::array<std::uint8_t, kInfoBlockSize>& block) {
    auto guard = m_core.lock();
    m_state.info = block;
}

std::uint32_t Device::finishCount() const {
    auto guard = m_core.lock();
    return m_state.finishCount;
}

void Device::setFaults(const Faults& faults) {
    auto guard = m_core.lock();
    // The old refusal flag must be compared before the assignment overwrites it; only a change to
    // refuseVendorConnections rebuilds the sockets.
    const bool refusalChanged = faults.refuseVendorConnections != m_state.faults.refuseVendorConnections;
    m_state.faults = faults;
    // Resetting these counters makes count-based faults such as refuseWritePiece and
    // disconnectAfterReports count from 0 under the new settings.
    m_state.writePiecesSeen = 0;
    m_state.reportsSeen = 0;
    m_state.repliesTruncated = 0;
    if (refusalChanged)
        m_core.rebuildAnsweringSockets(*this);
    // Runs on every call, even with unchanged faults, so any call to setFaults lets held reports
    // proceed.
    m_core.releaseHeldReports(*this);
}

Faults Device::faults() const {
    auto guard = m_core.lock();
    return m_state.faults;
}

void Device::setSerialNumber(std::string serialNumber) {
    // Checked before locking. An empty string is allowed and means no serial number.
    if (!serialNumber.empty() && !platform::isVirtualHidSerialNumber(serialNumber))
        throw std::invalid_argument("a serial number is 1 to 32 letters and digits: " + serialNumber);
    auto guard = m_core.lock();
    m_serialNumber = std::move(serialNumber);
}

std::string Device::serialNumber() const {
    auto guard = m_core.lock();
    return m_serialNumber;
}

void Device::setResetDelay(std::chrono::milliseconds delay) {
    auto guard = m_core.lock();
    m_resetDelay = delay;
}

std::chrono::milliseconds Device::resetDelay() const {
    auto guard = m_core.lock();
    return m_resetDelay;
}

void Device::setBootLoader(Mode bootLoader) {
    // Application mode is rejected because a reset from application mode must lead into a boot
    // loader.
    if (!isBootLoader(bootLoader))
        throw std::invalid_argument("a reset cannot lead into application mode");
    auto guard = m_core.lock();
    m_state.bootLoader = bootLoader;
}

Mode Device::bootLoader() const {
    auto guard = m_core.lock();
    return m_state.bootLoader;
}

void Device::unplug() {
    auto guard = m_core.lock();
    m_core.unplug(*this);
}

void Device::plugIn() {
    auto guard = m_core.lock();
    m_core.plugIn(*this);
}

void Device::setMode(Mode mode) {
    auto guard = m_core.lock();
    // Setting the current mode does nothing, so a present device keeps its sockets and
    // connections.
    if (mode == m_state.mode)
        return;
    // Presence is captured before unplug so the device comes back only if it was present; an
    // absent device just takes the new mode.
    const bool wasPresent = m_present;
    m_core.unplug(*this);
    m_state.mode = mode;
    if (wasPresent)
        m_core.plugIn(*this);
}

std::vector<std::string> Device::protocolErrors() const {
    auto guard = m_core.lock();
    return m_problems;
}

void Device::clearProtocolErrors() {
    auto guard = m_core.lock();
    m_problems.clear();
}

DeviceState Device::state() const {
    auto guard = m_core.lock();
    // The copy is taken under the lock, so it is a consistent snapshot.
    return m_state;
}

} // namespace devsim
