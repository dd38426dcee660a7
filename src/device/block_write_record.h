#pragma once

#include "device/hid_protocol.h"

#include <optional>
#include <span>
#include <vector>

#include <QString>

// A record in the data folder for every block write that began and whose finishing command
// was not yet accepted. The block routine makes it before the write's first packet and
// removes it once the finishing command went through, so a block whose record still stands
// was cut short (an unplug, the program killed, the power lost), whatever the device's
// storage left in it: a device whose prepare erases nothing can leave an old head over new
// records, which reads as a whole map. Nothing of this goes to the device.
//
// A block is known by its model's vendor and product id, its region and the address its
// data starts at; a record belongs to one unit of the model. A unit with a serial number is
// known by it. A unit without one is known by what its write left: its record holds the
// block's bytes before the write and the bytes being written, and only a block made of those
// (and of erased bytes) is that write's cut block; a whole block of another unit of the
// model is not. Records and kept copies of a unit without a serial number may still meet
// another unit that holds the same bytes: whoever restores from them asks first.
//
// A record named by the model's block alone ("BlockWrite_<block>.rec", left by builds from
// before units were told apart) is not read: it may be any unit's, and taken for every unit
// it would call whole blocks cut. Such a file is left as it is.

struct BlockPlace {
    BYTE region = REGION_DATAFLASH;
    DWORD address = 0;

    friend bool operator==(const BlockPlace&, const BlockPlace&) = default;
};

// The block a write sequence writes.
constexpr BlockPlace blockPlaceOf(const BlockWriteSequence& sequence) {
    return {sequence.region, sequence.writeAddress};
}

// One unit of a model: the model's ids and the unit's serial number (empty: it has none).
struct DeviceUnit {
    DeviceId device = 0;
    QString serialNumber;

    friend bool operator==(const DeviceUnit&, const DeviceUnit&) = default;
};

// "1C6C_0402_01_0000C000": the part of a file name that names a model's block.
QString blockFileKey(DeviceId device, BlockPlace place);

// What a file name of a unit's own record or kept copy carries after the model's part:
// "_S" and a hash of the serial number (a serial number is device text, never a file name);
// empty for a unit without one, whose files are the model's.
QString unitFileTag(const QString& serialNumber);

// A model's kept-copy path made the unit's: "<folder>/Name_1C6C_C804.bin" becomes
// "<folder>/Name_1C6C_C804_S0123456789ABCDEF.bin" for a unit with a serial number.
QString unitFilePath(const QString& modelPath, const QString& serialNumber);

// Whether bytes read from a block can be what a cut write left that turned before into
// written: every byte is the byte before the write, the byte being written, or erased
// (0xFF), and the block mixes them: the whole block before the write (nothing of the write
// reached it, or it is another unit's like it) is not cut, nor is the whole written one.
// Bytes beyond before's end, or all of them when beforeKnown is false, may be anything (what
// was there is not known), and then only the whole written block tells; without
// writtenKnown (a write that a later command ends) that one is cut too. An empty block is
// not cut.
bool BytesOfCutWrite(std::span<const BYTE> block, std::span<const BYTE> before, bool beforeKnown,
                     std::span<const BYTE> written, bool writtenKnown);

// Whether the last write of the block that this program began on this unit was cut short:
// its record stands, it belongs to the unit (by serial number, or by block's bytes: see
// BytesOfCutWrite) and no write of the block runs in this process now. Readers of key maps,
// split layers, the macro store and the mouse table take such a block as damaged. block is
// what the read returned (all of it, or its first bytes as far as they were read).
//
// A read that finds the whole image a record of a unit without a serial number wrote ends
// that record (a twin already holding that image ends it too: it cannot be told apart).
bool BlockWriteWasCut(const DeviceUnit& unit, BlockPlace place, std::span<const BYTE> block);

// What the cut write's plan left with its record (BlockWritePlan::recordNote); nothing when
// the block's write was not cut.
std::optional<QString> CutBlockWriteNote(const DeviceUnit& unit, BlockPlace place,
                                         std::span<const BYTE> block);

// Whether a cut write of the model's block by a unit without a serial number waits for its
// repair: the model's kept copy is then that unit's last whole block, and a unit without a
// serial number leaves it as it is until the record ends.
bool CutWriteAwaitsRepair(DeviceId device, BlockPlace place);

// A block the write names: what is written to it (empty: not known, as for a store that is
// only erased) and, for a unit without a serial number, what it held before as far as this
// program knows (beforeKnown false: nothing known).
struct RecordedBlock {
    BlockPlace place;
    std::vector<BYTE> before;
    bool beforeKnown = false;
    std::vector<BYTE> written;
    // False where a later command ends the write (BlockWritePlan::finishedLater): the whole
    // written block is then no sign that the write ended.
    bool wholeEndsIt = true;
    // What earlier writes of the block that stopped on this unit's present connection were
    // writing: their records end with this write (the block's before is not known then).
    std::vector<std::vector<BYTE>> stoppedBefore;
};

// Tells the user, once per run, that writes go on without their safety net: a record or a
// kept copy could not be saved (why), so a write cut now could not be repaired. A notice
// through the prompt interface, callable from a worker: the write goes on after it.
void TellUnsavedSafetyNet(const QString& why);
// What the user reads.
QString UnsavedSafetyNetText(const QString& why);
// Tells the next one again (tests).
void ResetUnsavedSafetyNetNoticeForTesting();

// The record of one write, held by the block routine for the length of the write.
class BlockWriteRecord {
public:
    BlockWriteRecord(DeviceUnit unit, std::vector<RecordedBlock> blocks, QString note);
    ~BlockWriteRecord();
    BlockWriteRecord(const BlockWriteRecord&) = delete;
    BlockWriteRecord& operator=(const BlockWriteRecord&) = delete;

    // Before the first packet: the blocks' records are made (once). A record that cannot be
    // made is logged and told (TellUnsavedSafetyNet); the write goes on.
    void started();
    // After the finishing command was accepted: the records go, block by block, with those
    // of this unit's earlier writes of the blocks that were not ended yet.
    void finished();
    // The write stopped: its records stay for whoever reads the blocks, and no later plan
    // ends them.
    void stopped();

private:
    DeviceUnit m_unit;
    std::vector<RecordedBlock> m_blocks;
    QString m_note;
    bool m_started = false;
};
