/*
 * Moves flash blocks between the program and a HID device over one held connection, and keeps a
 * process-wide memory of what each connected device's flash was seen to hold. BlockTransfer::send
 * wraps each packet in exchange, resending and reconnecting as the options allow, and Read, Write
 * and Send build on it, while ReadBlock and WriteBlock open a transfer of their own for one call.
 * Write walks a BlockWritePlan's erases, piece runs and optional finish in order, counting itself
 * in the process-wide write counter from its first packet and keeping a BlockWriteRecord for its
 * blocks. Successful reads and accepted write pieces are noted in KnownFlash, whose per-device
 * record lasts only while the connection's path and node stamp stay the same. For units without a
 * serial number, Write reads that record back as a block's earlier contents.
 */
#include "device/block_transfer.h"

#include "device/firmware_step.h"
#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>

namespace {

// Upper-case hex with a 0x prefix and no padding, as in 0xFF00.
QString hex(DWORD value) {
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

QString devicePhrase(DeviceId target) {
    return QStringLiteral("the device %1")
        .arg(deviceIdsText(deviceVendorId(target), deviceProductId(target)));
}

// Names the packet a failed or cancelled transfer was at, from result.stage; eraseLength and
// finishCode are only used for their own stages, so Read passes 0 for both. Open, or any stage not
// listed, reads as the start.
QString wherePhrase(const BlockResult& result, DWORD eraseLength, BYTE finishCode) {
    switch (result.stage) {
    case BlockStage::Erase:
        return QStringLiteral("the erase of %1 bytes at %2").arg(eraseLength).arg(hex(result.address));
    case BlockStage::Piece:
        return QStringLiteral("piece %1/%2 (address %3)")
            .arg(result.piece)
            .arg(result.pieceCount)
            .arg(hex(result.address));
    case BlockStage::Finish:
        return QStringLiteral("the finishing command 0x%1")
            .arg(QString::number(finishCode, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    case BlockStage::Open:
        break;
    }
    return QStringLiteral("the start");
}

// Phrase for why a packet failed; faults other than these three give an empty string, so callers
// only use it for send's faults.
QString howPhrase(BlockFault fault, int attempts) {
    switch (fault) {
    case BlockFault::NoReply:
        return QStringLiteral("the device did not answer (sent %1 times)").arg(attempts);
    case BlockFault::Refused:
        return QStringLiteral("the device refused it (sent %1 times)").arg(attempts);
    case BlockFault::DeviceGone:
        return QStringLiteral("the device went away (unplugged or restarting)");
    default:
        return {};
    }
}

// The bytes [address, address + size) must be addressable.
bool fitsAddressSpace(DWORD address, std::size_t size) {
    // The sum is done in std::size_t, so it cannot wrap for the top address; with a 32-bit DWORD,
    // address 0xFFFFFFF0 leaves 15 + 1 = 16 bytes, so size 16 fits and 17 does not.
    return size <= std::numeric_limits<DWORD>::max() - address + std::size_t{1};
}

// A BadRequest result with stage Open and nothing sent; callers return it before any connection is
// used.
BlockResult badRequest(QString why) {
    BlockResult result;
    result.fault = BlockFault::BadRequest;
    result.message = std::move(why);
    return result;
}

// Process-wide count of running block writes, guarded by mutex; ended is notified whenever the
// count drops, which is what WaitForBlockWrites sleeps on.
struct WritesInProgress {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t count = 0;
};

// A function-local static, so the one instance is built on first use from any thread.
WritesInProgress& writesInProgress() {
    static WritesInProgress writes;
    return writes;
}

// What this program last read from or wrote to each device's flash, for as long as the same
// device stays connected under its node: the bytes a block held before a write, which the
// record of a unit without a serial number keeps.
class KnownFlash {
public:
    // Identifies one connection of a device: the node path and its stamp. Any change in either
    // means the record kept for the device is dropped by current.
    struct Life {
        std::string path;
        platform::HidNodeStamp stamp;
        friend bool operator==(const Life&, const Life&) = default;
    };

    // Records bytes the device is known to hold at address, as the newest extent; known() prefers
    // later extents, so the push order is what makes newer bytes win.
    void note(DeviceId device, const Life& life, BYTE region, DWORD address, std::span<const BYTE> bytes) {
        const std::lock_guard lock(m_mutex);
        Known& known = current(device, life);
        const DWORD end = address + static_cast<DWORD>(bytes.size());
        // An older extent that the new one covers whole says nothing any more.
        std::erase_if(known.extents, [&](const Extent& extent) {
            return extent.region == region && extent.address >= address &&
                   extent.address + extent.bytes.size() <= end;
        });
        known.extents.push_back({region, address, std::vector<BYTE>(bytes.begin(), bytes.end())});
    }

    // A read of [start, start + length), in one or more reads that follow each other on one
    // connection (the macro store's head, then its rest): how far the block at start was read.
    void noteRead(DeviceId device, const Life& life, BYTE region, DWORD start, std::size_t length) {
        const std::lock_guard lock(m_mutex);
        Known& known = current(device, life);
        std::erase_if(known.reads,
                      [&](const ReadRun& run) { return run.region == region && run.start == start; });
        known.reads.push_back({region, start, length});
    }
    // How many bytes of the block at place the last read of it took (0: not read).
    std::size_t readLength(DeviceId device, const Life& life, BlockPlace place) {
        const std::lock_guard lock(m_mutex);
        for (const ReadRun& run : current(device, life).reads) {
            if (run.region == place.region && run.start == place.address)
                return run.length;
        }
        return 0;
    }

    // A write through this connection stopped: what the device holds is not known, but the
    // unit is still the one it wrote to, so a later whole write of the block ends that
    // write's record with its own (stoppedWrites).
    void stopped(DeviceId device, const Life& life, std::span<const BlockPlace> places,
                 std::span<const std::vector<BYTE>> written) {
        const std::lock_guard lock(m_mutex);
        Known& known = current(device, life);
        known.extents.clear();
        known.reads.clear();
        for (std::size_t i = 0; i < places.size() && i < written.size(); ++i) {
            if (!written[i].empty())
                known.stopped.push_back({places[i], written[i]});
        }
    }
    // Returns every image a cut write left at exactly this place, oldest first; one place can
    // collect several when writes are cut more than once.
    std::vector<std::vector<BYTE>> stoppedWrites(DeviceId device, const Life& life, BlockPlace place) {
        const std::lock_guard lock(m_mutex);
        std::vector<std::vector<BYTE>> images;
        for (const Stopped& each : current(device, life).stopped) {
            if (each.place == place)
                images.push_back(each.written);
        }
        return images;
    }
    // Called once a plan has ended well: drops the cut-write images of its blocks, since the block
    // now holds a whole write again.
    void ended(DeviceId device, const Life& life, std::span<const BlockPlace> places) {
        const std::lock_guard lock(m_mutex);
        std::erase_if(current(device, life).stopped, [&](const Stopped& each) {
            return std::find(places.begin(), places.end(), each.place) != places.end();
        });
    }

    // The bytes at [address, address + length) known from the newest notes, as far as they
    // are known without a gap from address on.
    std::vector<BYTE> known(DeviceId device, const Life& life, BYTE region, DWORD address,
                            std::size_t length) {
        const std::lock_guard lock(m_mutex);
        const Known& known = current(device, life);
        std::vector<BYTE> bytes;
        // The result may end up shorter than length; an empty result means nothing is known at
        // address.
        bytes.reserve(length);
        while (bytes.size() < length) {
            const DWORD at = address + static_cast<DWORD>(bytes.size());
            const auto newest =
                std::find_if(known.extents.rbegin(), known.extents.rend(), [&](const Extent& extent) {
                    return extent.region == region && extent.address <= at &&
                           at < extent.address + extent.bytes.size();
                });
            if (newest == known.extents.rend())
                break;
            bytes.push_back(newest->bytes[at - newest->address]);
        }
        return bytes;
    }

private:
    struct Extent {
        BYTE region = 0;
        DWORD address = 0;
        std::vector<BYTE> bytes;
    };
    struct ReadRun {
        BYTE region = 0;
        DWORD start = 0;
        std::size_t length = 0;
    };
    struct Stopped {
        BlockPlace place;
        std::vector<BYTE> written;
    };
    struct Known {
        Life life;
        std::vector<Extent> extents;
        std::vector<ReadRun> reads;
        std::vector<Stopped> stopped;
    };

    // map::operator[] makes an empty entry for an unseen device; a stored Life that differs from
    // the given one resets the whole entry, so notes never outlive their connection.
    Known& current(DeviceId device, const Life& life) {
        Known& known = m_devices[device];
        if (known.life != life)
            known = Known{life, {}, {}, {}};
        return known;
    }

    std::mutex m_mutex;
    std::map<DeviceId, Known> m_devices;
};

KnownFlash& knownFlash() {
    static KnownFlash known;
    return known;
}

} // namespace

// Only a guard whose start() ran decrements, so a write that never sent anything leaves the count
// alone; notify_all wakes every WaitForBlockWrites waiter to recheck.
BlockWriteInProgress::~BlockWriteInProgress() {
    if (!m_counted)
        return;
    WritesInProgress& writes = writesInProgress();
    const std::lock_guard lock(writes.mutex);
    --writes.count;
    writes.ended.notify_all();
}

// Idempotent: Write calls it before each packet, but the count goes up once per guard.
void BlockWriteInProgress::start() {
    if (m_counted)
        return;
    m_counted = true;
    WritesInProgress& writes = writesInProgress();
    const std::lock_guard lock(writes.mutex);
    ++writes.count;
}

std::size_t BlockWritesInProgress() {
    WritesInProgress& writes = writesInProgress();
    const std::lock_guard lock(writes.mutex);
    return writes.count;
}

// The predicate form handles spurious wakeups and returns its own value at the deadline, so true
// means the count reached 0 within limit.
bool WaitForBlockWrites(std::chrono::milliseconds limit) {
    WritesInProgress& writes = writesInProgress();
    std::unique_lock lock(writes.mutex);
    return writes.ended.wait_for(lock, limit, [&writes] { return writes.count == 0; });
}

// The erase always comes first, sized and placed by the sequence, not by data.
void BlockWritePlan::append(const BlockWriteSequence& sequence, std::span<const BYTE> data,
                            PieceOrder order) {
    steps.emplace_back(
        BlockErase{sequence.region, sequence.eraseLength, sequence.eraseAddress, sequence.pauseAfterEraseMs});
    // Head-last only splits when there is more than one piece's worth; data that fits one piece
    // goes as a single run, since there is nothing to put before the head.
    if (order == PieceOrder::HeadLast && data.size() > FLASH_PIECE_MAX)
        appendHeadLast(sequence.region, sequence.writeAddress, data.first(FLASH_PIECE_MAX),
                       data.subspan(FLASH_PIECE_MAX));
    else
        steps.emplace_back(BlockPieces{sequence.region, sequence.writeAddress, data});
    // Each append replaces the finish, so with several sequences the last one's code and pause are
    // used once, after all of them.
    finish = BlockFinish{sequence.finishCode, sequence.pauseAfterFinishMs};
    addBlock(blockPlaceOf(sequence), std::vector<BYTE>(data.begin(), data.end()));
}

BlockWritePlan BlockWritePlan::of(const BlockWriteSequence& sequence, std::span<const BYTE> data,
                                  PieceOrder order) {
    BlockWritePlan plan;
    plan.append(sequence, data, order);
    return plan;
}

// Sends the body first and the head last, but records the block as head then body, so the recorded
// image is in address order from address.
void BlockWritePlan::appendHeadLast(BYTE region, DWORD address, std::span<const BYTE> head,
                                    std::span<const BYTE> body) {
    steps.emplace_back(BlockPieces{region, static_cast<DWORD>(address + head.size()), body});
    steps.emplace_back(BlockPieces{region, address, head});
    std::vector<BYTE> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    addBlock({region, address}, std::move(bytes));
}

// Keeps written the same length as blocks, padding with empty images, so the two can be indexed
// together.
void BlockWritePlan::addBlock(BlockPlace place, std::vector<BYTE> bytes) {
    written.resize(blocks.size());
    const auto it = std::find(blocks.begin(), blocks.end(), place);
    if (it == blocks.end()) {
        blocks.push_back(place);
        written.push_back(std::move(bytes));
        return;
    }
    std::vector<BYTE>& known = written[static_cast<std::size_t>(it - blocks.begin())];
    // A place named again keeps its first known bytes; later bytes are only taken when none were
    // known.
    if (known.empty())
        known = std::move(bytes);
}

// Counts pieces of the piece runs only; erases and the finish are not part of the progress total.
std::size_t BlockWritePlan::pieceCount() const {
    std::size_t count = 0;
    for (const auto& step : steps) {
        if (const auto* pieces = std::get_if<BlockPieces>(&step))
            count += flashPieceCount(static_cast<DWORD>(pieces->data.size()));
    }
    return count;
}

BlockTransfer::BlockTransfer(DeviceId target, BlockOptions options)
    : m_target(target), m_options(std::move(options)) {
    // m_present remembers whether the open at construction worked, which notConnected uses to tell
    // an unreachable device from an absent one.
    m_present = m_command.m_Io.Open(deviceVendorId(target), deviceProductId(target));
}

BlockTransfer::~BlockTransfer() {
    m_command.m_Io.Close();
}

// One write and one read. A failed write or read, or an empty read, is NoReply on a time-out and
// Broken otherwise, and send turns either into a reconnect.
BlockTransfer::Answer BlockTransfer::exchange(const HID_CMD_PACKET& packet, Check check,
                                              std::span<BYTE> out) {
    DWORD sent = 0;
    if (!m_command.WriteReport(packet, sent))
        return m_command.LastError() == ETIMEDOUT ? Answer::NoReply : Answer::Broken;
    HID_REPLY_PACKET reply{};
    DWORD got = 0;
    if (!m_command.ReadReport(reply, got) || got == 0)
        return m_command.LastError() == ETIMEDOUT ? Answer::NoReply : Answer::Broken;
    // The first byte read is not counted as payload; got is at least 1 here, so the subtraction
    // cannot wrap.
    const std::size_t received = got - 1;
    // Kept on every reply, accepted or not, so Send can hand back the last one that came.
    m_lastReply = reply;
    m_lastReceived = received;
    switch (check) {
    case Check::Read: {
        if (!replyEchoes(reply, received, packet[0]))
            return Answer::Refused;
        // The read length is taken from the request's byte 1. The reply must carry it after its
        // two leading bytes, and out must have room, or the piece counts as refused.
        const std::size_t length = packet[1];
        if (received < 2 + length || out.size() < length)
            return Answer::Refused;
        std::copy_n(reply.begin() + 2, length, out.begin());
        return Answer::Accepted;
    }
    case Check::Status:
        return received >= 2 && reply[1] != 0 ? Answer::Accepted : Answer::Refused;
    case Check::AnyReply:
        return Answer::Accepted;
    case Check::Caller:
        // m_callerCheck is set only for the span of Send; without it a Caller check refuses.
        return m_callerCheck != nullptr && (*m_callerCheck)(reply, received) ? Answer::Accepted
                                                                             : Answer::Refused;
    }
    return Answer::Refused;
}

BlockTransfer::Outcome BlockTransfer::send(const HID_CMD_PACKET& packet, Check check, std::span<BYTE> out) {
    // resendLimit counts sends after the first, so 3 gives 4 attempts, and -2 gives 1.
    const int attemptsMax = 1 + std::max(m_options.resendLimit, 0);
    Outcome outcome;
    for (outcome.attempts = 1;; ++outcome.attempts) {
        // A closed connection is treated like a broken exchange, so it also goes through the
        // reconnect below.
        const Answer answer = m_command.m_Io.IsOpen() ? exchange(packet, check, out) : Answer::Broken;
        if (answer == Answer::Accepted) {
            outcome.fault = BlockFault::None;
            return outcome;
        }
        // A Broken answer is reported as NoReply when the reconnect succeeds and the attempts then
        // run out.
        outcome.fault = answer == Answer::Refused ? BlockFault::Refused : BlockFault::NoReply;
        // Whatever the device still sends for this packet must not be read as the answer
        // to the next one; and a device that is not there any more needs no resends.
        if (answer != Answer::Refused && !m_command.m_Io.Reconnect()) {
            outcome.fault = BlockFault::DeviceGone;
            return outcome;
        }
        if (outcome.attempts >= attemptsMax)
            return outcome;
    }
}

bool BlockTransfer::cancelRequested() const {
    return m_options.cancelled && m_options.cancelled();
}

void BlockTransfer::reportProgress(std::size_t done, std::size_t total) const {
    if (m_options.progress)
        m_options.progress(done, total);
}

// An open error from the connection wins. Otherwise, an open that worked at construction means the
// device is there but unusable now, and a failed one means it is not connected.
BlockResult BlockTransfer::notConnected() const {
    BlockResult result;
    result.fault = BlockFault::NotConnected;
    const QString& openError = m_command.m_Io.OpenError();
    result.message =
        !openError.isEmpty() ? openError
        : m_present
            ? QStringLiteral("The device %1 is connected but cannot be talked to. Unplug it, plug it in "
                             "again and retry.")
                  .arg(deviceIdsText(deviceVendorId(m_target), deviceProductId(m_target)))
            : deviceNotConnectedText(deviceVendorId(m_target), deviceProductId(m_target));
    return result;
}

// Rejects an empty read and one that would run past the top of the address space before touching
// the connection.
BlockResult BlockTransfer::Read(BYTE region, DWORD address, std::span<BYTE> out) {
    if (out.empty() || !fitsAddressSpace(address, out.size()))
        return badRequest(
            QStringLiteral("A read of %1 bytes at %2 cannot be made.").arg(out.size()).arg(hex(address)));
    if (!connected())
        return notConnected();

    const std::vector<FlashPiece> pieces = flashPieces(static_cast<DWORD>(out.size()));
    // Pieces land in this buffer, and out is only overwritten after the last piece, so a failed
    // read leaves out unchanged.
    std::vector<BYTE> bytes(out.size(), 0);
    BlockResult result;
    result.pieceCount = pieces.size();
    reportProgress(0, pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const FlashPiece& piece = pieces[i];
        result.stage = BlockStage::Piece;
        result.piece = i + 1;
        result.address = address + piece.offset;
        // Cancel is checked before every piece, including the first, so a read can stop midway;
        // nothing is written to out then.
        if (cancelRequested()) {
            result.fault = BlockFault::Cancelled;
            result.message = QStringLiteral("Reading from %1 was cancelled before %2. Nothing was changed.")
                                 .arg(devicePhrase(m_target), wherePhrase(result, 0, 0));
            return result;
        }
        const Outcome outcome = send(readPacket(region, result.address, piece.length), Check::Read,
                                     std::span(bytes).subspan(piece.offset, piece.length));
        result.attempts = outcome.attempts;
        if (outcome.fault != BlockFault::None) {
            result.fault = outcome.fault;
            result.message =
                QStringLiteral("Reading from %1 stopped at %2: %3. Nothing was changed; check the "
                               "device's connection and try again.")
                    .arg(devicePhrase(m_target), wherePhrase(result, 0, 0),
                         howPhrase(outcome.fault, outcome.attempts));
            return result;
        }
        reportProgress(i + 1, pieces.size());
    }
    std::copy(bytes.begin(), bytes.end(), out.begin());
    // Notes are only made after a full read, under the connection's present Life.
    const KnownFlash::Life life{m_command.m_Io.Path(), m_command.m_Io.NodeStamp()};
    knownFlash().note(m_target, life, region, address, bytes);
    // A read that goes on where the last one ended reads on in the same block.
    if (!m_readRun || m_readRun->region != region || m_readRun->end != address)
        m_readRun = ReadRun{region, address, address};
    // end is 64-bit, so a read that ends at the top of a 32-bit address space does not wrap to 0.
    m_readRun->end = std::uint64_t{address} + bytes.size();
    knownFlash().noteRead(m_target, life, region, m_readRun->start,
                          static_cast<std::size_t>(m_readRun->end - m_readRun->start));
    result.stage = BlockStage::Piece;
    result.serialNumber = m_command.m_Io.SerialNumber();
    return result;
}

// Every piece run is checked before the connection is looked at, so a bad plan sends nothing and
// touches no record.
BlockResult BlockTransfer::Write(const BlockWritePlan& plan) {
    for (const auto& step : plan.steps) {
        if (const auto* pieces = std::get_if<BlockPieces>(&step)) {
            if (pieces->data.empty() || !fitsAddressSpace(pieces->address, pieces->data.size()))
                return badRequest(QStringLiteral("A block of %1 bytes cannot be written at %2.")
                                      .arg(pieces->data.size())
                                      .arg(hex(pieces->address)));
        }
    }
    if (!connected())
        return notConnected();

    BlockResult result;
    result.pieceCount = plan.pieceCount();
    result.serialNumber = m_command.m_Io.SerialNumber();
    DWORD eraseLength = 0;
    bool anythingSent = false;
    // Released when Write returns by any path; the count rises only once a packet is about to go
    // out.
    BlockWriteInProgress inProgress;
    const KnownFlash::Life life{m_command.m_Io.Path(), m_command.m_Io.NodeStamp()};
    std::vector<RecordedBlock> recorded;
    for (std::size_t i = 0; i < plan.blocks.size(); ++i) {
        RecordedBlock block;
        block.place = plan.blocks[i];
        // With finishedLater the block's record must not end on this plan's own last piece.
        block.wholeEndsIt = !plan.finishedLater;
        if (i < plan.written.size())
            block.written = plan.written[i];
        // A unit with a serial number is known by it: its record needs not what was before.
        // What was before reaches as far as the block was last read, also beyond a shorter
        // new block: a twin that holds the old block whole is then told by it.
        if (result.serialNumber.isEmpty() && !block.written.empty()) {
            const std::size_t length =
                std::max(block.written.size(), knownFlash().readLength(m_target, life, block.place));
            block.before =
                knownFlash().known(m_target, life, block.place.region, block.place.address, length);
            block.beforeKnown = !block.before.empty();
            block.stoppedBefore = knownFlash().stoppedWrites(m_target, life, block.place);
        }
        recorded.push_back(std::move(block));
    }
    BlockWriteRecord record(unit(), std::move(recorded), plan.recordNote);
    // Once the device was touched the write goes on to its end: a cancel then would leave
    // the block cut short.
    const auto stopHere = [&] { return !anythingSent && cancelRequested(); };
    std::size_t done = 0;
    bool progressStarted = false;

    // Builds the failure result from result's current stage and address. After a sent packet it
    // also marks the flash contents as unknown and the record as stopped; a cancel before the
    // first packet leaves both alone.
    const auto stopped = [&](BlockFault fault, int attempts) {
        // What the device holds now is not known.
        if (anythingSent) {
            knownFlash().stopped(m_target, life, plan.blocks, plan.written);
            record.stopped();
        }
        result.fault = fault;
        result.attempts = attempts;
        const QString device = devicePhrase(m_target);
        // A plan without a finish passes code 0, which is only printed for the Finish stage.
        const QString where = wherePhrase(result, eraseLength, plan.finish ? plan.finish->code : 0);
        if (fault == BlockFault::Cancelled) {
            result.message = QStringLiteral("Writing to %1 was cancelled before %2. Nothing was written.")
                                 .arg(device, where);
        } else if (result.stage == BlockStage::Finish) {
            result.message =
                QStringLiteral("Writing to %1 stopped at %2 after all %3 pieces: %4. The block may "
                               "not be applied; check the device's connection and write it again.")
                    .arg(device, where)
                    .arg(result.pieceCount)
                    .arg(howPhrase(fault, attempts));
        } else {
            result.message =
                QStringLiteral("Writing to %1 stopped at %2: %3. The block was not applied and the "
                               "device may hold it only in part; check the device's connection "
                               "and write it again.")
                    .arg(device, where, howPhrase(fault, attempts));
        }
        return result;
    };

    for (const auto& step : plan.steps) {
        if (const auto* erase = std::get_if<BlockErase>(&step)) {
            result.stage = BlockStage::Erase;
            result.piece = 0;
            result.address = erase->address;
            eraseLength = erase->length;
            if (stopHere())
                return stopped(BlockFault::Cancelled, 0);
            anythingSent = true;
            // Counting starts just before the first packet is sent, so a write that is cancelled
            // or rejected earlier is never counted.
            inProgress.start();
            record.started();
            const Outcome outcome =
                send(erasePacket(erase->region, erase->length, erase->address), Check::Status);
            if (outcome.fault != BlockFault::None)
                return stopped(outcome.fault, outcome.attempts);
            // The pause runs only after an accepted erase; a failed erase returns above without
            // it.
            platform::Clock::sleepMs(erase->pauseAfterMs);
            continue;
        }
        const auto& run = std::get<BlockPieces>(step);
        // Progress starts with 0 at the first piece run, not at the erase, and the total is the
        // plan's whole piece count.
        if (!progressStarted) {
            progressStarted = true;
            reportProgress(0, result.pieceCount);
        }
        for (const FlashPiece& piece : flashPieces(static_cast<DWORD>(run.data.size()))) {
            result.stage = BlockStage::Piece;
            // done runs across all piece runs, so piece numbers count through the whole plan from
            // 1.
            result.piece = done + 1;
            result.address = run.address + piece.offset;
            if (stopHere())
                return stopped(BlockFault::Cancelled, 0);
            anythingSent = true;
            inProgress.start();
            record.started();
            const Outcome outcome =
                send(writePacket(run.region, result.address, run.data.subspan(piece.offset, piece.length)),
                     Check::Status);
            if (outcome.fault != BlockFault::None)
                return stopped(outcome.fault, outcome.attempts);
            // Only bytes the device accepted are noted, piece by piece, so a cut write still
            // leaves its accepted pieces noted until stopped() clears them.
            knownFlash().note(m_target, life, run.region, result.address,
                              run.data.subspan(piece.offset, piece.length));
            reportProgress(++done, result.pieceCount);
        }
    }

    if (plan.finish) {
        result.stage = BlockStage::Finish;
        result.piece = 0;
        result.address = 0;
        if (stopHere())
            return stopped(BlockFault::Cancelled, 0);
        // The finish is sent with inProgress counted even when the plan had no erase or piece
        // before it.
        inProgress.start();
        // Any reply accepts the finish; a time-out or broken connection still goes through resends
        // and reconnects.
        const Outcome outcome = send(commandPacket(plan.finish->code), Check::AnyReply);
        if (outcome.fault != BlockFault::None)
            return stopped(outcome.fault, outcome.attempts);
        record.finished();
        // The finish ends the cut-write images of the plan's blocks, including those left by
        // earlier plans at the same places.
        knownFlash().ended(m_target, life, plan.blocks);
        // The device applies the block meanwhile; the next command waits for it.
        platform::Clock::sleepMs(plan.finish->pauseAfterMs);
    } else if (!plan.finishedLater) {
        record.finished();
        knownFlash().ended(m_target, life, plan.blocks);
    }
    return result;
}

// Steps one packet through send with the caller's check; reply and received are cleared first, so
// a failure with no reply at all leaves them zeroed.
BlockResult BlockTransfer::Send(const HID_CMD_PACKET& packet, const ReplyCheck& accepted,
                                HID_REPLY_PACKET& reply, std::size_t& received) {
    reply.fill(0);
    received = 0;
    if (!connected())
        return notConnected();
    // Cleared so that only a reply that came during this call is copied out below.
    m_lastReceived = 0;
    m_callerCheck = &accepted;
    const Outcome outcome = send(packet, Check::Caller);
    // Reset at once, as the pointer refers to the caller's function, which only lives for this
    // call.
    m_callerCheck = nullptr;
    BlockResult result;
    result.stage = BlockStage::Piece;
    result.fault = outcome.fault;
    result.attempts = outcome.attempts;
    if (m_lastReceived > 0) {
        reply = m_lastReply;
        received = m_lastReceived;
    }
    if (!result.ok()) {
        // The error code is taken after the last attempt, so it describes the final failure.
        result.errorCode = m_command.LastError();
        result.message =
            QStringLiteral("Sending the command 0x%1 to %2 failed: %3.")
                .arg(QString::number(packet[0], 16).toUpper().rightJustified(2, QLatin1Char('0')),
                     devicePhrase(m_target), howPhrase(outcome.fault, outcome.attempts));
    }
    return result;
}

BlockResult ReadBlock(DeviceId target, BYTE region, DWORD address, std::span<BYTE> out,
                      const BlockOptions& options) {
    BlockTransfer transfer(target, options);
    return transfer.Read(region, address, out);
}

BlockResult WriteBlock(DeviceId target, const BlockWriteSequence& sequence, std::span<const BYTE> data,
                       const BlockOptions& options, PieceOrder order) {
    // Checked before any connection is opened: 300 bytes against an erase of 256 is a BadRequest
    // and nothing is sent.
    if (data.size() > sequence.eraseLength)
        return badRequest(QStringLiteral("A block of %1 bytes does not fit the %2 bytes its write erases.")
                              .arg(data.size())
                              .arg(sequence.eraseLength));
    return WriteBlock(target, BlockWritePlan::of(sequence, data, order), options);
}

BlockResult WriteBlock(DeviceId target, const BlockWritePlan& plan, const BlockOptions& options) {
    // The transfer's connection closes when it goes out of scope after the write, whatever its
    // result.
    BlockTransfer transfer(target, options);
    return transfer.Write(plan);
}
