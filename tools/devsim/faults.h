#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace devsim {

// Faults a device can be told to show. The code filters, where present, limit a fault to
// the reports with that command code; unset means every report. Counters (write pieces,
// reports) start again from 0 whenever the faults are set.
struct Faults {
    // The device drops the report: it is neither carried out nor answered.
    bool noReply = false;
    std::optional<std::uint8_t> noReplyCode{};

    // The reply (and the command's effect) comes this much later.
    std::chrono::milliseconds lateReply{0};
    std::optional<std::uint8_t> lateReplyCode{};

    // Reports with this code wait, neither carried out nor answered, until the faults are set
    // again; then they are carried out in the order they came (a device still there). Unset:
    // none wait.
    std::optional<std::uint8_t> heldReplyCode{};

    // Reply byte 0 is inverted, so it no longer echoes the command.
    bool wrongEcho = false;
    std::optional<std::uint8_t> wrongEchoCode{};

    // Reply byte 1, the status of an erase or write, is 0: the command was refused.
    bool zeroStatus = false;
    std::optional<std::uint8_t> zeroStatusCode{};

    // Only this many bytes of the 65-byte input report are sent (1 to 64); 0 sends all.
    std::size_t truncatedReplySize = 0;
    std::optional<std::uint8_t> truncatedReplyCode{};
    // How many replies are cut short before the device answers in full again; 0: every one.
    std::uint32_t truncatedReplyCount = 0;

    // The Nth write piece (0xF2, counted from 1) and the refuseWritePieceCount - 1 after it
    // are not stored: a boot loader answers with status 0, an application does not answer.
    // A count of 0 refuses every piece from the Nth on. 0 for N refuses nothing.
    std::uint32_t refuseWritePiece = 0;
    std::uint32_t refuseWritePieceCount = 1;

    // Strict flash: a write piece reaching any byte written since its last erase is refused
    // (status 0) and stores nothing, as a controller that checks its flash before
    // programming it. Off, such a piece only clears bits and is noted in the transcript.
    bool refuseUnerasedWrites = false;

    // The split layout's prepare (the erase of region 4) erases nothing and its pieces take
    // the place of the bytes they reach, as a data flash written in place: a write cut short
    // leaves the layer's old bytes beyond the pieces that arrived, its old head included.
    // Strict flash does not refuse these pieces.
    bool layoutWrittenInPlace = false;

    // Writes to this region are confirmed as usual but not stored.
    std::optional<std::uint8_t> discardWritesToRegion{};

    // After answering this many reports on its vendor collection the device goes away
    // (sockets removed, connections closed) until plugged in again. 0: never.
    std::uint32_t disconnectAfterReports = 0;

    // After answering this many reports on its vendor collection the device answers nothing
    // more (it hangs) until the faults are set again. 0: never.
    std::uint32_t silentAfterReports = 0;

    // Before every reply; 1 ms models a full-speed USB frame.
    std::chrono::milliseconds replyDelay{0};

    // The vendor collection's socket exists but cannot be connected to.
    bool refuseVendorConnections = false;

    // On coming into application mode the vendor interface first shows a consumer-control
    // collection (unless it has one) and its vendor collection comes this much later: a device whose system
    // lists its collections one by one, the vendor collection last. 0: all at once.
    std::chrono::milliseconds vendorCollectionLate{0};

    friend bool operator==(const Faults&, const Faults&) = default;
};

} // namespace devsim
