/*
 * Runs one command payload against a simulated device's state and builds the reply. handleCommand
 * makes a short-lived Handler that puts the command code in reply[0] and dispatches by mode. An
 * application handles its own commands and passes the rest on to the flash and reset handling; a
 * boot loader handles only flash and reset. The outcome carries the reply, a problem text for bad
 * input, a restart flag, whether to answer at all, and any write into unerased flash, while
 * DeviceState is changed directly. restartDevice switches the mode between application and boot
 * loader.
 */
#include "devsim/command_handler.h"

#include "device/hid_protocol.h"
#include "devsim/address_map.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cstdio>

namespace devsim {
namespace {

// Status byte values, written to reply[1] by status().
constexpr std::uint8_t kAccepted = 1;
constexpr std::uint8_t kRefused = 0;
// Read data follows the code byte and the status byte.
constexpr std::size_t kReadDataOffset = 2;
// The split keyboard's layers start at multiples of this (splitLayerAddress).
constexpr std::uint32_t kLayoutLayerSpacing = 4096;
// Keeps the deferred split-layout erase in program() aligned with the layer starts that
// splitLayerAddress uses.
static_assert(splitLayerAddress(1) - splitLayerAddress(0) == kLayoutLayerSpacing);

// Always two hex digits, as in 0x05; eight chars hold "0xFF" and its terminator.
std::string hexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

std::string hexWord(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

class Handler {
public:
    Handler(DeviceState& state, std::span<const std::uint8_t, kPayloadSize> command)
        : m_state(state), m_command(command), m_code(command[0]) {}

    CommandOutcome run() {
        // Set first so the reply echoes the code; READ_INFO, BATTERY and LED_READ later overwrite
        // byte 0.
        m_outcome.reply[0] = m_code;
        if (isBootLoader(m_state.mode))
            runBootLoader();
        else
            runApplication();
        return std::move(m_outcome);
    }

private:
    void runApplication() {
        switch (m_code) {
        case HIDCMD_READ_INFO:
            // Replaces the whole reply, byte 0 included, with the stored info block.
            m_outcome.reply = m_state.info;
            return;
        case HIDCMD_LED:
            led();
            return;
        case HIDCMD_APPLY:
        case HIDCMD_MOUSE_COMMIT:
            ++m_state.finishCount;
            status(kAccepted);
            return;
        case HIDCMD_BATTERY:
            m_outcome.reply[0] = m_state.battery;
            return;
        case HIDCMD_GET_LAYER:
            m_outcome.reply[1] = m_state.layer;
            return;
        case HIDCMD_SET_LAYER:
            m_state.layer = m_command[1];
            status(kAccepted);
            return;
        case HIDCMD_GET_LED_MODE:
            m_outcome.reply[1] = m_state.ledMode;
            return;
        case HIDCMD_SET_LED_MODE:
            m_state.ledMode = m_command[1];
            status(kAccepted);
            return;
        case HIDCMD_GET_VERSION:
            // firmwareVersion is packed as 0xMMmmpp, so 0x010209 goes out as 1, 2, 9.
            m_outcome.reply[1] = static_cast<std::uint8_t>(m_state.firmwareVersion >> 16);
            m_outcome.reply[2] = static_cast<std::uint8_t>(m_state.firmwareVersion >> 8);
            m_outcome.reply[3] = static_cast<std::uint8_t>(m_state.firmwareVersion);
            return;
        case HIDCMD_GET_REG:
            getRegister();
            return;
        case HIDCMD_SET_REG:
            // The value is stored before the size byte is checked; a wrong size only records a
            // problem, and the write is still accepted.
            m_state.registers[m_command[1]] = platform::getU32(m_command, 3);
            if (m_command[2] != MOUSE_REGISTER_SIZE)
                problem("register write with value size " + std::to_string(m_command[2]));
            status(kAccepted);
            return;
        default:
            // Commands the application does not handle fall through to flash and reset handling,
            // where unknown ones are refused.
            runFlashOrReset();
            return;
        }
    }

    void runBootLoader() { runFlashOrReset(); }

    void runFlashOrReset() {
        switch (m_code) {
        case HIDCMD_ERASE:
            erase();
            return;
        case HIDCMD_WRITE:
            write();
            return;
        case HIDCMD_READ:
            read();
            return;
        case HIDCMD_RESET:
            // Only argument 1 restarts. The outcome merely flags it; the mode switch itself is
            // done by restartDevice.
            if (m_command[1] == 0x01) {
                status(kAccepted);
                m_outcome.restart = true;
            } else {
                status(kRefused);
                problem("reset with argument " + hexByte(m_command[1]));
            }
            return;
        default:
            status(kRefused);
            problem(std::string("command ") + hexByte(m_code) + " is unknown to a device in " +
                    std::string(modeName(m_state.mode)) + " mode");
            return;
        }
    }

    void led() {
        if (m_command[1] == LED_READ) {
            // LED_READ puts the LED bytes in the reply from byte 0 on, over the echoed code.
            std::copy(m_state.leds.begin(), m_state.leds.end(), m_outcome.reply.begin());
        } else if (m_command[1] == LED_SET) {
            // Takes exactly as many bytes as the device has LEDs, starting after the code and
            // argument bytes.
            std::copy_n(m_command.begin() + 2, m_state.leds.size(), m_state.leds.begin());
            status(kAccepted);
        } else {
            status(kRefused);
            problem("LED command with argument " + hexByte(m_command[1]));
        }
    }

    void getRegister() {
        const std::uint8_t reg = m_command[1];
        m_outcome.reply[1] = reg;
        // The reply always states MOUSE_REGISTER_SIZE, whatever size was requested, and a register
        // never written reads as 0.
        m_outcome.reply[2] = MOUSE_REGISTER_SIZE;
        const auto it = m_state.registers.find(reg);
        platform::putU32(m_outcome.reply, 3, it == m_state.registers.end() ? 0 : it->second);
        if (m_command[2] != MOUSE_REGISTER_SIZE)
            problem("register read with value size " + std::to_string(m_command[2]));
    }

    void erase() {
        const std::uint8_t region = m_command[1];
        const std::uint32_t length = platform::getU32(m_command, 4);
        const std::uint32_t address = platform::getU32(m_command, 8);
        // The range check uses the address the erase lands on, so an LDROM erase at 0 is checked
        // at the base of the 4 KB part.
        if (!flashAccessAllowed(m_state.mode, region, address, length, FlashAccess::Erase)) {
            refuseFlash("erase", region, address, length);
            return;
        }
        // A split-layout erase at address 0 is only remembered in layoutEraseLength and carried
        // out by the first write after it. With the layoutWrittenInPlace fault nothing is erased,
        // and any pending length is dropped.
        if (region == REGION_APROM) // only a boot loader may, and it clears the whole application
            m_state.region(region)->erase(0, APROM_MAX_SIZE);
        else if (region == REGION_SPLIT_LAYOUT && address == 0 && !m_state.faults.layoutWrittenInPlace)
            m_state.layoutEraseLength = length;
        else if (region == REGION_SPLIT_LAYOUT && address == 0)
            m_state.layoutEraseLength.reset();
        else
            m_state.region(region)->erase(eraseAddressInFlash(region, address), length);
        status(kAccepted);
    }

    void write() {
        const std::uint8_t length = m_command[1];
        const std::uint8_t region = m_command[2];
        const std::uint32_t address = platform::getU32(m_command, 4);
        const auto piece =
            m_command.subspan(FLASH_PIECE_HEADER_SIZE, std::min<std::size_t>(length, FLASH_PIECE_MAX));
        const bool bootLoader = isBootLoader(m_state.mode);
        // A boot loader echoes the data from reply[2] before any check, so even a refused piece
        // carries it back.
        if (bootLoader)
            std::copy(piece.begin(), piece.end(), m_outcome.reply.begin() + 2);

        // Counts every write piece, refused or not, numbered from 1; pieceRefused compares this
        // number against the fault settings.
        const std::uint32_t number = ++m_state.writePiecesSeen;
        if (pieceRefused(number)) {
            // A boot loader says no; an application has no way to and stays silent.
            status(kRefused);
            m_outcome.answer = bootLoader;
            return;
        }
        // These checks come after the fault refusal, so a faulted piece is refused even when it is
        // otherwise valid.
        if (length == 0 || length > FLASH_PIECE_MAX ||
            !flashAccessAllowed(m_state.mode, region, address, length, FlashAccess::Write)) {
            refuseFlash("write", region, address, length);
            return;
        }
        if (m_state.faults.refuseUnerasedWrites && reachesUnerased(region, address, piece)) {
            status(kRefused);
            return;
        }
        // With discardWritesToRegion the piece is accepted but not stored, and an APROM write
        // still marks the application as written.
        if (m_state.faults.discardWritesToRegion != region)
            program(region, address, piece);
        if (region == REGION_APROM)
            m_state.applicationWritten = true;
        status(kAccepted);
    }

    void read() {
        const std::uint8_t length = m_command[1];
        const std::uint8_t region = m_command[2];
        const std::uint32_t address = platform::getU32(m_command, 4);
        if (length == 0 || length > FLASH_PIECE_MAX ||
            !flashAccessAllowed(m_state.mode, region, address, length, FlashAccess::Read)) {
            refuseFlash("read", region, address, length);
            return;
        }
        const auto bytes = m_state.region(region)->read(address, length);
        std::copy(bytes.begin(), bytes.end(), m_outcome.reply.begin() + kReadDataOffset);
        status(kAccepted);
    }

    void program(std::uint8_t region, std::uint32_t address, std::span<const std::uint8_t> piece) {
        FlashStore& flash = *m_state.region(region);
        // In-place mode overwrites bytes directly, with no erased-first rule and no unerased
        // report.
        if (writtenInPlace(region)) {
            flash.write(address, piece);
            return;
        }
        if (region == REGION_SPLIT_LAYOUT && m_state.layoutEraseLength) {
            // The pending layout erase starts at the layer holding the address, rounded down to a
            // multiple of 4096. A first write at 0x1234 erases from 0x1000 for the remembered
            // length, and the pending erase is then cleared.
            flash.erase(address - address % kLayoutLayerSpacing, *m_state.layoutEraseLength);
            m_state.layoutEraseLength.reset();
        }
        // program reports bytes that were not erased. The write stays accepted, and the outcome
        // records the first such byte and the count.
        const auto unerased = flash.program(address, piece);
        if (unerased.count == 0)
            return;
        m_outcome.unerasedWrite = UnerasedWrite{region, address, static_cast<std::uint32_t>(piece.size()),
                                                unerased.first, unerased.count};
    }

    // Returns true and records where the piece would land on bytes that are not erased; write
    // calls it only under the refuseUnerasedWrites fault.
    bool reachesUnerased(std::uint8_t region, std::uint32_t address, std::span<const std::uint8_t> piece) {
        // A split-layout erase waiting for its first write clears the layer first.
        if ((region == REGION_SPLIT_LAYOUT && m_state.layoutEraseLength) || writtenInPlace(region))
            return false;
        const auto unerased =
            m_state.region(region)->unerasedIn(address, static_cast<std::uint32_t>(piece.size()));
        if (unerased.count == 0)
            return false;
        m_outcome.unerasedWrite = UnerasedWrite{region, address, static_cast<std::uint32_t>(piece.size()),
                                                unerased.first, unerased.count};
        return true;
    }

    bool writtenInPlace(std::uint8_t region) const {
        return region == REGION_SPLIT_LAYOUT && m_state.faults.layoutWrittenInPlace;
    }

    // refuseWritePiece 0 turns the fault off. Otherwise pieces from that number on are refused:
    // all of them when the count is 0, else that many. With piece 5 and count 2, pieces 5 and 6
    // are refused and 7 is accepted.
    bool pieceRefused(std::uint32_t number) const {
        const Faults& faults = m_state.faults;
        if (faults.refuseWritePiece == 0 || number < faults.refuseWritePiece)
            return false;
        return faults.refuseWritePieceCount == 0 ||
               number - faults.refuseWritePiece < faults.refuseWritePieceCount;
    }

    void refuseFlash(const char* what, std::uint8_t region, std::uint32_t address, std::uint32_t length) {
        status(kRefused);
        problem(std::string(what) + " of " + std::to_string(length) + " bytes at " + hexWord(address) +
                " of region " + std::to_string(region) + " refused in " +
                std::string(modeName(m_state.mode)) + " mode");
    }

    void status(std::uint8_t value) { m_outcome.reply[1] = value; }
    void problem(std::string text) { m_outcome.problem = std::move(text); }

    DeviceState& m_state;
    // A fixed-size view of the caller's payload; the Handler lives only for one handleCommand
    // call, so the view never outlives it.
    std::span<const std::uint8_t, kPayloadSize> m_command;
    std::uint8_t m_code;
    CommandOutcome m_outcome;
};

} // namespace

CommandOutcome handleCommand(DeviceState& state, std::span<const std::uint8_t, kPayloadSize> command) {
    return Handler(state, command).run();
}

void restartDevice(DeviceState& state) {
    // A pending split-layout erase never survives a restart.
    state.layoutEraseLength.reset();
    if (state.mode == Mode::Application) {
        // An application restarts into the boot-loader mode recorded in state.bootLoader.
        state.mode = state.bootLoader;
        return;
    }
    state.mode = Mode::Application;
    // The version changes only when this boot-loader session wrote to APROM and versionAfterFlash
    // is set; the flag is then cleared for the next session.
    if (state.applicationWritten && state.versionAfterFlash)
        state.firmwareVersion = *state.versionAfterFlash;
    state.applicationWritten = false;
}

} // namespace devsim
