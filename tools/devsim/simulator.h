#pragma once

#include "devsim/device.h"
#include "devsim/faults.h"
#include "devsim/product.h"
#include "devsim/transcript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

namespace detail {
class Core;
}

// Serves simulated devices on one virtual HID bus folder from a thread of its own: each
// present collection is a SOCK_SEQPACKET socket VVVV_PPPP_II_UUUU_SSSS.sock, every report a
// 65-byte message.
class Simulator {
public:
    // Creates the folder when needed. Throws std::runtime_error when it cannot serve.
    explicit Simulator(std::string busFolder);
    // Stops serving and removes every socket.
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // A device of the family, present at once in the given mode (a boot-loader mode also
    // becomes the boot loader its resets lead to). Its flash is that of a new device: the id
    // records of its boot loaders, and on a mouse a profile table whose slots carry the
    // model's tag and the default settings record (profile_table.h); every other block,
    // the NumPad's layer 2 included, is erased. A mouse shows its collections as the layout
    // says.
    Device& addDevice(Product product, Mode mode = Mode::Application,
                      MouseLayout layout = MouseLayout::VendorOnMi01);
    // The same, but away until its plugIn(): to be set up before anyone can see it.
    Device& addUnpluggedDevice(Product product, Mode mode = Mode::Application,
                               MouseLayout layout = MouseLayout::VendorOnMi01);
    // Any ids and collections; the device answers like a member of the family and resets
    // into the 0x060B:0x2320 boot loader.
    Device& addCustomDevice(std::uint16_t vendorId, std::uint16_t productId,
                            std::vector<InterfaceLayout> interfaces);

    std::size_t deviceCount() const;
    Device& device(std::size_t index);

    const std::string& busFolder() const { return m_busFolder; }

    // Every report in both directions, oldest first (the oldest are dropped beyond the
    // limit, 200000 by default). The devices' flash behaves as flash: a write piece over
    // bytes not erased since their last write only clears bits, is confirmed as usual, and
    // adds a note (TranscriptEntry::unerasedWrite) after its reply.
    std::vector<TranscriptEntry> transcript() const;
    void clearTranscript();
    void setTranscriptLimit(std::size_t entries);
    // Also appends each report as a line (formatTranscriptLine) to this file, flushed at
    // once. Throws std::runtime_error when the file cannot be opened.
    void setTranscriptFile(const std::string& path);

    // One folder per device, named by its application ids ("1c6c_e002", a second device with
    // the same ids "1c6c_e002-2"); see state_files.h for what is inside: the whole flash, and
    // each of the product's blocks (key maps, layers, profile table, macro store, id
    // records) as a file of its own.
    void saveState(const std::string& folder) const;
    // Devices whose folder is missing keep their state. Nothing changes when any file is
    // wrong: throws std::runtime_error naming it.
    void loadState(const std::string& folder);

    // Failures of the simulator itself (a socket it could not create, ...).
    std::vector<std::string> errors() const;
    // Also print protocol and system errors to stderr as they happen.
    void setEchoErrors(bool echo);

private:
    std::string m_busFolder;
    std::unique_ptr<detail::Core> m_core;
};

} // namespace devsim
