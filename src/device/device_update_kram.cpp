/*
 * Reads, writes and rewrites the macro table kept in the device's data flash. ReadKramTable first
 * reads a fixed head and checks its magic and macro count. It then reads only as far as the
 * table's recorded end, and refuses a store left by an interrupted write before parsing it into
 * macros. WriteKramTable writes an image of theDeviceMacros with the magic last. RewriteKramTable
 * first erases the pages the table will cover, then writes the table, records the block and
 * finishes with an apply command; both refuse macros that kramWriteProblem rejects before sending
 * anything.
 */
#include "device/block_transfer.h"
#include "device/block_write_record.h"
#include "device/device_update.h"
#include "device/kram_table.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <vector>

namespace {

// Only a macro with too many steps gets its own text; any other problem reads as the store being
// too small.
QString storeTooLargeText(std::optional<KramWriteProblem> problem) {
    if (problem == KramWriteProblem::TooManySteps)
        return QStringLiteral("A macro has too many steps for the device's macro store. Shorten it and write "
                              "the macros again.");
    return QStringLiteral("The macros do not fit the device's macro store. Remove or shorten some and write "
                          "them again.");
}

// The table's body goes to 0x10004, the magic last to 0x10000: an interrupted write leaves a
// store without its magic over a written head, which reads as damaged, never as half a table.
void addTable(BlockWritePlan& plan, std::span<const BYTE> image,
              std::span<const BYTE, KRAM_MAGIC_SIZE> magic) {
    plan.appendHeadLast(KRAM_TABLE_PLACE.region, KRAM_TABLE_PLACE.address, magic, image);
}

QString cutStoreText() {
    return QStringLiteral("The device's macro store is damaged; a write to it may have been cut short. Its "
                          "macros were not taken.");
}

// The magic laid out by platform::putU32, so the first four bytes read back with getU32 equal
// KRAM_MAGIC.
std::array<BYTE, KRAM_MAGIC_SIZE> magicBytes() {
    std::array<BYTE, KRAM_MAGIC_SIZE> magic{};
    platform::putU32(magic, 0, KRAM_MAGIC);
    return magic;
}

} // namespace

// Reads into theDeviceMacros, the list that WriteKramTable and the two-argument RewriteKramTable
// write from.
KramRead CDeviceUpdate::ReadKramTable(UINT nBytes, const BlockOptions& options) {
    return ReadKramTable(nBytes, theDeviceMacros, options);
}

KramRead CDeviceUpdate::ReadKramTable(UINT nBytes, std::vector<DeviceMacro>& out, const BlockOptions& options,
                                      QString* serialNumber) {
    // The read never goes past KRAM_BUFFER_SIZE, whatever the caller asks for.
    const std::size_t capacity = std::min(nBytes, KRAM_BUFFER_SIZE);
    BlockTransfer transfer(Target(), options);

    // The head first, so that the rest is read only up to the table's own end.
    std::vector<BYTE> table(KRAM_READ_HEAD_SIZE, 0);
    if (const BlockResult head = transfer.Read(REGION_DATAFLASH, KRAM_TABLE_ADDR, table); !head)
        return KramRead::failed(head.message, {}, KramReadFault::Failed);
    const DeviceUnit unit = transfer.unit();
    if (serialNumber != nullptr)
        *serialNumber = unit.serialNumber;
    // A write this program began on this unit and never finished: its bytes cannot be
    // trusted, whatever the device's storage kept of the old table. Judged on all the bytes
    // read, as a unit without a serial number is told by them.
    const auto writeCut = [&] { return BlockWriteWasCut(unit, KRAM_TABLE_PLACE, table); };
    // Without the magic the store is either damaged (a cut write, or IsCutKramTable says so) or
    // empty; when it is empty, out is left as it was.
    if (platform::getU32(table, 0) != KRAM_MAGIC) {
        if (writeCut() || IsCutKramTable(table))
            return KramRead::failed(cutStoreText(), {}, KramReadFault::Damaged);
        return KramReadFound{.table = KramTableFound::None, .note = {}};
    }
    // The macro count sits at offset 4. Above KRAM_MAX_MACROS the store is damaged; the cut-write
    // text wins when this program's own write on the unit was interrupted, and otherwise the count
    // is shown.
    const DWORD count = platform::getU32(table, 4);
    if (count > KRAM_MAX_MACROS && writeCut())
        return KramRead::failed(cutStoreText(), {}, KramReadFault::Damaged);
    if (count > KRAM_MAX_MACROS)
        return KramRead::failed(
            QStringLiteral("The device's macro store is damaged (it counts %1 macros); a write to it may "
                           "have been cut short. Write the macros again to repair it.")
                .arg(count),
            {}, KramReadFault::Damaged);
    // Offsets 0 to 28 are in the head; a table of 29 or 30 macros is read up to the capacity.
    std::size_t end = capacity;
    // The word at 8 + 4 × count gives the table's end: for count 3 it is read from offset 20 and
    // then cut to the capacity. A count of 0 reads the whole capacity.
    if (count != 0 && count < KRAM_MAX_MACROS - 1)
        end = std::min<std::size_t>(platform::getU32(table, 8 + 4 * std::size_t{count}), capacity);
    // Only the bytes past the head are fetched, into the grown vector just after the head already
    // read.
    if (end > table.size()) {
        const std::size_t headSize = table.size();
        table.resize(end, 0);
        const BlockResult rest =
            transfer.Read(REGION_DATAFLASH, static_cast<DWORD>(KRAM_TABLE_ADDR + headSize),
                          std::span(table).subspan(headSize));
        if (!rest)
            return KramRead::failed(rest.message, {}, KramReadFault::Failed);
    }

    // Judged again now that the whole table is at hand.
    if (writeCut() || IsCutKramTable(table))
        return KramRead::failed(cutStoreText(), {}, KramReadFault::Damaged);
    std::vector<DeviceMacro> macros;
    const KramParseStatus status = parseKramTable(table, macros);
    if (status == KramParseStatus::NoMagic || status == KramParseStatus::BadCount)
        return KramRead::failed(QStringLiteral("The device's macro store is damaged; a write to it may have "
                                               "been cut short. Write the macros again to repair it."),
                                {}, KramReadFault::Damaged);
    // out is replaced only when the table parsed whole or in part; every earlier return leaves its
    // old contents.
    out = std::move(macros);
    if (status == KramParseStatus::Partial)
        return KramReadFound{
            .table = KramTableFound::Partial,
            .note = QStringLiteral(
                "Some macros of the device's macro store could not be read and are shown empty. "
                "Write the macros again to repair the store.")};
    return KramReadFound{};
}

BlockResult CDeviceUpdate::WriteKramTable(const BlockOptions& options) {
    const auto problem = kramWriteProblem(theDeviceMacros, KRAM_BUFFER_SIZE);
    // An empty list is refused here, whereas RewriteKramTable with no macros erases the store to
    // an empty one.
    if (theDeviceMacros.empty() || problem) {
        BlockResult refused;
        refused.fault = BlockFault::BadRequest;
        refused.message = theDeviceMacros.empty()
                              ? QStringLiteral("There are no macros to write to the device.")
                              : storeTooLargeText(problem);
        return refused;
    }
    const std::vector<BYTE> image = buildKramImage(theDeviceMacros);
    const auto magic = magicBytes();
    BlockWritePlan plan;
    addTable(plan, image, magic);
    return WriteBlock(Target(), plan, options);
}

BlockResult CDeviceUpdate::RewriteKramTable(UINT nCapacity, const BlockOptions& options) {
    return RewriteKramTable(theDeviceMacros, nCapacity, options);
}

BlockResult CDeviceUpdate::RewriteKramTable(std::span<const DeviceMacro> macros, UINT nCapacity,
                                            const BlockOptions& options) {
    if (const auto problem = kramWriteProblem(macros, nCapacity)) {
        BlockResult refused;
        refused.fault = BlockFault::BadRequest;
        refused.message = storeTooLargeText(problem);
        return refused;
    }
    // An m_nEraseStep of 0 means the default KRAM_ERASE_STEP.
    const UINT eraseStep = m_nEraseStep != 0 ? m_nEraseStep : KRAM_ERASE_STEP;
    BlockWritePlan plan;
    // One erase for each address that kramEraseAddresses gives for the table's size at this step,
    // each with a pause that erasePauseMs derives from the step.
    for (const DWORD address : kramEraseAddresses(kramTableSize(macros), eraseStep))
        plan.steps.emplace_back(BlockErase{REGION_DATAFLASH, eraseStep, address, erasePauseMs(eraseStep)});
    // Without macros the erase alone leaves a store without its magic: an empty one.
    const std::vector<BYTE> image = buildKramImage(macros);
    const auto magic = magicBytes();
    if (!image.empty())
        addTable(plan, image, magic);
    // After the erases and the table, the plan adds the block for KRAM_TABLE_PLACE and ends with
    // HIDCMD_APPLY and a pause.
    plan.addBlock(KRAM_TABLE_PLACE);
    plan.finish = BlockFinish{HIDCMD_APPLY, KRAM_PAUSE_AFTER_FINISH_MS};
    return WriteBlock(Target(), plan, options);
}
