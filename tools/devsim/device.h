#pragma once

#include "devsim/device_state.h"
#include "devsim/faults.h"
#include "devsim/product.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace devsim {

namespace detail {
class Core;
}
class Simulator;

// One simulated device on the bus. Every member may be called from any thread while the
// simulator serves the device.
class Device {
public:
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    std::optional<Product> product() const { return m_product; } // unset for a custom device
    UsbIds applicationIds() const { return m_applicationIds; }
    const std::vector<InterfaceLayout>& applicationInterfaces() const { return m_interfaces; }

    Mode mode() const;
    bool present() const;
    // The ids the device shows now: its own in application mode, else its boot loader's.
    UsbIds currentIds() const;
    // Names of its sockets in the bus folder; empty while it is away.
    std::vector<std::string> socketNames() const;
    // Waits until the device is present in this mode; false when the time ran out.
    bool waitForMode(Mode mode, std::chrono::milliseconds timeout) const;

    std::uint32_t firmwareVersion() const;
    void setFirmwareVersion(std::uint32_t version);
    // The version the device reports once it is back in application mode after an
    // application image was written through its boot loader; unset: unchanged.
    void setVersionAfterFlash(std::optional<std::uint32_t> version);
    std::optional<std::uint32_t> versionAfterFlash() const;

    // Regions 1 (LDROM) to 4 (split layout); any address. Throws std::invalid_argument for
    // another region. These are a programmer's access, not the device's: writeFlash sets the
    // bytes to exactly these values (a byte other than 0xFF then counts as written, so a
    // write piece of the program over it without an erase is noted in the transcript).
    std::vector<std::uint8_t> readFlash(std::uint8_t region, std::uint32_t address,
                                        std::uint32_t length) const;
    void writeFlash(std::uint8_t region, std::uint32_t address, std::span<const std::uint8_t> bytes);
    void eraseFlash(std::uint8_t region, std::uint32_t address, std::uint32_t length);
    // Writes the id records of the boot loaders with these ids, where a fresh device of this
    // product has them (see writeIdRecords in device_state.h: on the NumPad and the mice the
    // owner is named at 0x1F000 + 2044 only).
    void setIdRecords(UsbIds ids);

    std::array<std::uint8_t, 6> leds() const;
    void setLeds(const std::array<std::uint8_t, 6>& states);
    std::uint8_t battery() const;
    void setBattery(std::uint8_t percent);
    std::uint8_t layer() const;
    void setLayer(std::uint8_t layer);
    std::uint8_t ledMode() const;
    void setLedMode(std::uint8_t mode);
    std::uint32_t registerValue(std::uint8_t reg) const; // 0 for a register never set
    void setRegister(std::uint8_t reg, std::uint32_t value);
    std::array<std::uint8_t, kInfoBlockSize> infoBlock() const;
    void setInfoBlock(const std::array<std::uint8_t, kInfoBlockSize>& block);
    // 0x07 and 0xDF received so far.
    std::uint32_t finishCount() const;

    void setFaults(const Faults& faults);
    Faults faults() const;

    // The serial number the unit shows in application mode (letters and digits, at most 32;
    // throws std::invalid_argument otherwise); empty: none, as a new device. Shown from the
    // unit's next appearance on: set it while the unit is unplugged.
    void setSerialNumber(std::string serialNumber);
    std::string serialNumber() const;

    // How long the device is away when it restarts into its other mode (default 50 ms).
    void setResetDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds resetDelay() const;
    // Which boot loader a reset from application mode leads to (not Mode::Application).
    void setBootLoader(Mode bootLoader);
    Mode bootLoader() const;

    // Removes the sockets and closes the connections; the device stays away (a pending
    // return from a reset is cancelled) until plugIn().
    void unplug();
    // Creates the sockets of the current mode; nothing when present.
    void plugIn();
    // Puts the device into this mode at once, as if it had restarted into it (a present
    // device goes away and comes back under the mode's ids).
    void setMode(Mode mode);

    // Ways the program used the protocol that no device accepts (unknown command, flash
    // access outside the address map or in the wrong mode, malformed report), oldest first.
    std::vector<std::string> protocolErrors() const;
    void clearProtocolErrors();

    // A copy of everything the device remembers.
    DeviceState state() const;

private:
    friend class detail::Core;
    friend class Simulator;
    Device(detail::Core& core, DeviceState state, std::optional<Product> product,
           std::vector<InterfaceLayout> interfaces, std::string stateFolderName);

    // The rest is guarded by the core's mutex.
    detail::Core& m_core;
    const std::optional<Product> m_product;
    const UsbIds m_applicationIds;
    const std::vector<InterfaceLayout> m_interfaces;
    const std::string m_stateFolderName;
    DeviceState m_state;
    std::chrono::milliseconds m_resetDelay{50};
    std::string m_serialNumber;
    bool m_present = false;
    std::uint64_t m_generation = 0; // changes whenever the device goes away
    std::vector<std::uint64_t> m_listeners;
    std::vector<std::string> m_problems;
};

} // namespace devsim
