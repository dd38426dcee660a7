/*
 * Implements Simulator by forwarding each call to a detail::Core that it builds from the bus
 * folder and owns. Every method that reads or changes devices, the transcript or the errors first
 * takes the core's lock and holds it for the whole call. Devices start as a DeviceState from
 * makeDeviceState, which the core stores, returning a reference to the stored Device. Saving
 * copies the states under the lock and writes files after releasing it. Loading reads every folder
 * under the lock before any device changes.
 */
#include "devsim/simulator.h"

#include "devsim/core.h"
#include "devsim/state_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace devsim {

Simulator::Simulator(std::string busFolder)
    : m_busFolder(std::move(busFolder)), m_core(std::make_unique<detail::Core>(m_busFolder)) {}

Simulator::~Simulator() = default;

Device& Simulator::addDevice(Product product, Mode mode, MouseLayout layout) {
    Device& device = addUnpluggedDevice(product, mode, layout);
    // Runs after addUnpluggedDevice has returned, so the core's lock is no longer held here.
    device.plugIn();
    return device;
}

Device& Simulator::addUnpluggedDevice(Product product, Mode mode, MouseLayout layout) {
    // A boot-loader mode also becomes the device's boot loader; any other mode gets the product's
    // default one.
    DeviceState state = makeDeviceState(applicationIds(product),
                                        isBootLoader(mode) ? mode : defaultBootLoader(product), product);
    // Set after construction so the requested mode replaces whatever mode makeDeviceState chose.
    state.mode = mode;
    // The state is built without the lock; only the hand-over to the core runs under it.
    auto guard = m_core->lock();
    return m_core->addDevice(std::move(state), product, devsim::applicationInterfaces(product, layout));
}

Device& Simulator::addCustomDevice(std::uint16_t vendorId, std::uint16_t productId,
                                   std::vector<InterfaceLayout> interfaces) {
    // A custom device has no Product, hence std::nullopt below, and its state is built with
    // Mode::BootLoader.
    DeviceState state = makeDeviceState({vendorId, productId}, Mode::BootLoader);
    auto guard = m_core->lock();
    Device& device = m_core->addDevice(std::move(state), std::nullopt, std::move(interfaces));
    // Plugged in through the core while the lock is still held, unlike addDevice, which calls
    // Device::plugIn after unlocking.
    m_core->plugIn(device);
    return device;
}

std::size_t Simulator::deviceCount() const {
    auto guard = m_core->lock();
    return m_core->devices().size();
}

Device& Simulator::device(std::size_t index) {
    auto guard = m_core->lock();
    // at() throws std::out_of_range for an index not below deviceCount().
    return *m_core->devices().at(index);
}

std::vector<TranscriptEntry> Simulator::transcript() const {
    auto guard = m_core->lock();
    const auto& entries = m_core->transcript();
    // Copies the entries while locked, so the caller gets a snapshot that later reports do not
    // change.
    return {entries.begin(), entries.end()};
}

void Simulator::clearTranscript() {
    auto guard = m_core->lock();
    m_core->transcript().clear();
}

void Simulator::setTranscriptLimit(std::size_t entries) {
    auto guard = m_core->lock();
    m_core->setTranscriptLimit(entries);
}

void Simulator::setTranscriptFile(const std::string& path) {
    // Opened before locking so a slow or failing open never holds the core's lock; on failure
    // errno is read straight away for the message.
    std::FILE* file = std::fopen(path.c_str(), "we");
    if (file == nullptr)
        throw std::runtime_error("Cannot write the transcript " + path + ": " + std::strerror(errno));
    auto guard = m_core->lock();
    m_core->setTranscriptFile(file);
}

void Simulator::saveState(const std::string& folder) const {
    struct Saved {
        std::string name;
        std::optional<Product> product;
        DeviceState state;
    };
    std::vector<Saved> states;
    {
        // Copies are taken under the lock and the files are written after it is released, so disk
        // writes never hold the lock; what is saved is each device as it was at copy time.
        auto guard = m_core->lock();
        for (const auto& device : m_core->devices())
            states.push_back({device->m_stateFolderName, device->m_product, device->m_state});
    }
    // Devices are saved in order; a throw from one leaves the devices after it unsaved.
    for (const auto& saved : states)
        saveDeviceState(saved.state, saved.product, std::filesystem::path(folder) / saved.name);
}

void Simulator::loadState(const std::string& folder) {
    if (!std::filesystem::is_directory(folder))
        throw std::runtime_error("The state folder " + folder + " does not exist");
    auto guard = m_core->lock();
    // Everything is read before anything changes.
    std::vector<std::pair<Device*, DeviceState>> loaded;
    for (const auto& device : m_core->devices()) {
        const auto path = std::filesystem::path(folder) / device->m_stateFolderName;
        // A device without a folder is left out of loaded and keeps its current state.
        if (!std::filesystem::is_directory(path))
            continue;
        // Each folder is read over a fresh state with the device's ids, current boot loader and
        // product, so keys missing from the files take fresh values, not the running device's.
        const DeviceState fresh =
            makeDeviceState(device->m_applicationIds, device->m_state.bootLoader, device->m_product);
        loaded.emplace_back(device.get(), loadDeviceState(fresh, device->m_product, path));
    }
    // Reached only when every folder loaded without throwing, so one bad file leaves all devices
    // unchanged.
    for (auto& [device, state] : loaded) {
        const bool modeChanged = state.mode != device->m_state.mode;
        // Faults and the counters of write pieces, reports and truncated replies are not in the
        // files, so they carry over from the running device.
        state.faults = device->m_state.faults;
        state.writePiecesSeen = device->m_state.writePiecesSeen;
        state.reportsSeen = device->m_state.reportsSeen;
        state.repliesTruncated = device->m_state.repliesTruncated;
        const bool wasPresent = device->m_present;
        // A changed mode is applied while the device is unplugged, and it is plugged back in only
        // if it was present before.
        if (modeChanged)
            m_core->unplug(*device);
        device->m_state = std::move(state);
        if (modeChanged && wasPresent)
            m_core->plugIn(*device);
    }
}

std::vector<std::string> Simulator::errors() const {
    auto guard = m_core->lock();
    return m_core->errors();
}

void Simulator::setEchoErrors(bool echo) {
    auto guard = m_core->lock();
    m_core->setEchoErrors(echo);
}

} // namespace devsim
