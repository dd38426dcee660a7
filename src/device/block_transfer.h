#pragma once

#include "device/block_write_record.h"
#include "device/hid_protocol.h"
#include "device/hid_transport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <QString>

// Flash blocks move between the program and a device through here, in pieces of at most 56
// bytes over one connection that is held, with the device's lock, for the whole transfer.
// Every call is synchronous and may take seconds: run it on a platform::Worker.

enum class BlockFault {
    None,
    NotConnected, // no device with the ids, or its vendor collection cannot be opened
    NoReply,      // the device stayed silent through every resend
    Refused,      // it answered, but not with its acceptance (see BlockTransfer)
    DeviceGone,   // the connection ended mid-transfer: unplugged or restarting
    Cancelled,    // the caller's cancel was seen between two packets
    BadRequest,   // the request cannot be carried out as asked; nothing was sent
};

// Which packet of the transfer the result is about.
enum class BlockStage { Open, Erase, Piece, Finish };

struct BlockResult {
    BlockFault fault = BlockFault::None;
    BlockStage stage = BlockStage::Open;
    std::size_t piece = 0;      // number of the piece, from 1 (BlockStage::Piece)
    std::size_t pieceCount = 0; // pieces of the whole transfer
    DWORD address = 0;          // of that piece or erase
    int attempts = 0;           // how often the packet was sent
    int errorCode = 0;          // of the last failed transfer (errno values), for messages
    QString message;            // what happened and what the user can do; empty on success
    QString serialNumber;       // of the unit the transfer reached (empty: it has none)

    bool ok() const { return fault == BlockFault::None; }
    explicit operator bool() const { return ok(); }
};

struct BlockOptions {
    // Called on the transferring thread with the pieces done and the total: once with 0 just
    // before the first piece goes out, then after every piece. It must not talk to the same
    // device (the transfer holds its lock).
    std::function<void(std::size_t done, std::size_t total)> progress;
    // A read asks it before every piece; true stops the read there. A write asks it only
    // before its first packet: once the device was touched, stopping would leave a block cut
    // short, so the write runs to its end (bounded by its own time-outs and resends).
    // On a worker: [&worker] { return worker.cancelled(); }.
    std::function<bool()> cancelled;
    // Resends of one packet after no reply or a refusal; a negative value counts as 0.
    int resendLimit = FLASH_PIECE_RESENDS_MAX;
};

struct BlockErase {
    BYTE region = REGION_DATAFLASH;
    DWORD length = 0;
    DWORD address = 0;
    int pauseAfterMs = 0;
};

// The bytes are not copied: they must live as long as the plan is used.
struct BlockPieces {
    BYTE region = REGION_DATAFLASH;
    DWORD address = 0;
    std::span<const BYTE> data;
};

struct BlockFinish {
    BYTE code = HIDCMD_APPLY;
    int pauseAfterMs = 0;
};

// In which order a block's pieces go out. HeadLast writes the first piece (a key map's magic
// and count) after all the others: a write that is cut leaves a block without its head, which
// never reads as a valid one.
enum class PieceOrder { InOrder, HeadLast };

// Erases and piece runs in the order they are sent, then at most one finishing command.
// blocks are the device's blocks the plan writes (block_write_record.h): their records stand
// from the plan's first erase or piece until the plan ended well (its finishing command, or
// its last piece when it has none), or, with finishedLater, until a later plan naming the
// same blocks had its finishing command accepted (the mouse commits its table that way).
//
// A block's bytes as the plan writes them (written, one entry per block, empty where not
// known) go with its record for a unit without a serial number, with what the block held
// before as this program read or wrote it in the unit's present connection: as far as it
// last read the block, and at least as far as the plan writes it, where known.
struct BlockWritePlan {
    std::vector<std::variant<BlockErase, BlockPieces>> steps;
    std::optional<BlockFinish> finish;
    std::vector<BlockPlace> blocks;
    std::vector<std::vector<BYTE>> written;
    bool finishedLater = false;
    // Kept with the records, for whoever finds the write cut (CutBlockWriteNote).
    QString recordNote;

    // The sequence's erase with its pause and data in pieces; its finish becomes the plan's
    // (so two NumPad layers written one after the other share one finish).
    void append(const BlockWriteSequence& sequence, std::span<const BYTE> data,
                PieceOrder order = PieceOrder::InOrder);
    static BlockWritePlan of(const BlockWriteSequence& sequence, std::span<const BYTE> data,
                             PieceOrder order = PieceOrder::InOrder);
    // The body at address + head.size(), then the head at address.
    void appendHeadLast(BYTE region, DWORD address, std::span<const BYTE> head, std::span<const BYTE> body);
    // Names a block the plan writes, with the bytes written to it where they are known;
    // append and appendHeadLast name theirs.
    void addBlock(BlockPlace place, std::vector<BYTE> bytes = {});

    std::size_t pieceCount() const;
};

// One connection to the device target (vendor id low, product id high), opened by the
// constructor and held until destruction; its calls must come from one thread.
//
// Every packet is one exchange of the protocol, checked as follows, and sent again up to
// resendLimit times when it gets no reply or is refused (after no reply, on a fresh
// connection, so that a late reply is never taken for the next one):
// - a read piece (0xF3) is accepted when the reply echoes the command and carries the piece;
// - an erase (0xF1) or a write piece (0xF2) when the reply's status (byte 1) is not 0; byte 0
//   is not looked at, as the protocol promises an echo only for reads;
// - the finishing command on any reply, as its reply carries nothing.
// A connection that ends, and cannot be opened again under the same ids, is DeviceGone at
// once, without resends.
class BlockTransfer {
public:
    explicit BlockTransfer(DeviceId target, BlockOptions options = {});
    ~BlockTransfer();
    BlockTransfer(const BlockTransfer&) = delete;
    BlockTransfer& operator=(const BlockTransfer&) = delete;

    DeviceId target() const { return m_target; }
    bool connected() const { return m_command.m_Io.IsOpen(); }
    // The unit the transfer reached.
    DeviceUnit unit() const { return {m_target, m_command.m_Io.SerialNumber()}; }

    // Reads out.size() bytes from address of region in pieces. All or nothing: out is
    // written only when every piece arrived; on any failure it keeps its contents.
    BlockResult Read(BYTE region, DWORD address, std::span<BYTE> out);

    // Carries out the plan: each erase followed by its pause, each run of pieces, and the
    // finishing command with its pause only when every erase and every piece was accepted.
    // After a failure nothing more is sent: no further piece, no finish. A cancel counts only
    // before the first packet (see BlockOptions::cancelled).
    BlockResult Write(const BlockWritePlan& plan);

    // One packet of a sequence that its caller steps through itself (a boot loader's image,
    // whose pieces count only when echoed), with the resends and reopening of a block's
    // packets; accepted judges a reply by its payload and the payload bytes received. reply
    // keeps the last reply that came (received 0: none came).
    using ReplyCheck = std::function<bool(const HID_REPLY_PACKET& reply, std::size_t received)>;
    BlockResult Send(const HID_CMD_PACKET& packet, const ReplyCheck& accepted, HID_REPLY_PACKET& reply,
                     std::size_t& received);

private:
    // Reads need their echo; erase and write pieces the status byte (1) set; the finishing
    // command any reply, as its reply carries nothing; Send's packets their caller's check.
    enum class Check { Read, Status, AnyReply, Caller };
    enum class Answer { Accepted, Refused, NoReply, Broken };

    struct Outcome {
        BlockFault fault = BlockFault::None;
        int attempts = 0;
    };

    Answer exchange(const HID_CMD_PACKET& packet, Check check, std::span<BYTE> out);
    Outcome send(const HID_CMD_PACKET& packet, Check check, std::span<BYTE> out = {});
    bool cancelRequested() const;
    void reportProgress(std::size_t done, std::size_t total) const;
    BlockResult notConnected() const;

    DeviceId m_target;
    BlockOptions m_options;
    CHidCmd m_command;
    bool m_present = false;
    const ReplyCheck* m_callerCheck = nullptr; // during Send
    HID_REPLY_PACKET m_lastReply{};
    std::size_t m_lastReceived = 0;
    // The reads of this connection that followed each other, from the last one's start.
    struct ReadRun {
        BYTE region = 0;
        DWORD start = 0;
        std::uint64_t end = 0; // the block may end at the top of the address space
    };
    std::optional<ReadRun> m_readRun;
};

// One transfer on a connection of its own: what the pages call.
BlockResult ReadBlock(DeviceId target, BYTE region, DWORD address, std::span<BYTE> out,
                      const BlockOptions& options = {});
// A block with its write sequence (hid_protocol.h): erase, pause, pieces, finish, pause.
// data must not be longer than the sequence's erase.
BlockResult WriteBlock(DeviceId target, const BlockWriteSequence& sequence, std::span<const BYTE> data,
                       const BlockOptions& options = {}, PieceOrder order = PieceOrder::InOrder);
BlockResult WriteBlock(DeviceId target, const BlockWritePlan& plan, const BlockOptions& options = {});

// Counts one write from start() to its destruction. A block write holds one from its first
// packet; a caller whose sequence goes on after the block (the mouse's commit) holds one
// across the whole sequence, so that the program's end waits for all of it.
class BlockWriteInProgress {
public:
    BlockWriteInProgress() = default;
    ~BlockWriteInProgress();
    BlockWriteInProgress(const BlockWriteInProgress&) = delete;
    BlockWriteInProgress& operator=(const BlockWriteInProgress&) = delete;
    void start();

private:
    bool m_counted = false;
};

// Block writes of this process that have started and not ended. The program's end waits for
// them before it cleans up: a write cut short leaves a block the device cannot use.
std::size_t BlockWritesInProgress();
// Waits until no block write runs, at most limit; true when none runs.
bool WaitForBlockWrites(std::chrono::milliseconds limit);
