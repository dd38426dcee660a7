#pragma once

#include "devsim/device_state.h"
#include "devsim/transcript.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace devsim {

inline constexpr std::size_t kPayloadSize = 64;
using Payload = std::array<std::uint8_t, kPayloadSize>;

struct CommandOutcome {
    bool answer = true;
    Payload reply{};
    // The device restarts into its other mode once the reply is out.
    bool restart = false;
    // Set when the program used the protocol in a way no device accepts.
    std::string problem;
    // Set when a write piece reached bytes not erased since their last write.
    std::optional<UnerasedWrite> unerasedWrite;
};

// What the device does with one command payload in its current mode. Pure: the sockets,
// delays and transport faults are the server's business; the flash faults (refused and
// discarded write pieces) are applied here. Flash behaves as flash: an erase sets bytes to
// 0xFF, a write only clears bits. A boot loader's erase of the application region clears
// all of it, whatever length it names (the 0x060B:0x2320 loader is always told 0x10000);
// a split-layout erase at address 0 names no layer and clears the one written next.
CommandOutcome handleCommand(DeviceState& state, std::span<const std::uint8_t, kPayloadSize> command);

// The mode a restart leads to, and what the device takes along (the version it reports
// after a new application image, when one is set).
void restartDevice(DeviceState& state);

} // namespace devsim
