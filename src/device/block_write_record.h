#pragma once

#include "device/hid_protocol.h"

#include <optional>
#include <vector>

#include <QString>

// A record in the data folder for every block write that began and whose finishing command
// was not yet accepted. The block routine makes it before the write's first packet and
// removes it once the finishing command went through, so a block whose record still stands
// was cut short (an unplug, the program killed, the power lost), whatever the device's
// storage left in it: a device whose prepare erases nothing can leave an old head over new
// records, which reads as a whole map. Nothing of this goes to the device.
//
// A device is known by its vendor and product id and a block by its region and the address
// its data starts at: these stay the same over a replug and a restart.

struct BlockPlace {
    BYTE region = REGION_DATAFLASH;
    DWORD address = 0;

    friend bool operator==(const BlockPlace&, const BlockPlace&) = default;
};

// The block a write sequence writes.
constexpr BlockPlace blockPlaceOf(const BlockWriteSequence& sequence) {
    return {sequence.region, sequence.writeAddress};
}

// "1C6C_0402_01_0000C000": the part of a file name that names a device's block.
QString blockFileKey(DeviceId device, BlockPlace place);

// Whether the last write of the block that this program began was cut short: its record
// stands and no write of the block runs in this process now. Readers of key maps, split
// layers, the macro store and the mouse table take such a block as damaged.
bool BlockWriteWasCut(DeviceId device, BlockPlace place);

// What the cut write's plan left with its record (BlockWritePlan::recordNote); nothing when
// the block's write was not cut.
std::optional<QString> CutBlockWriteNote(DeviceId device, BlockPlace place);

// The record of one write, held by the block routine for the length of the write.
class BlockWriteRecord {
public:
    BlockWriteRecord(DeviceId device, std::vector<BlockPlace> places, QString note);
    ~BlockWriteRecord();
    BlockWriteRecord(const BlockWriteRecord&) = delete;
    BlockWriteRecord& operator=(const BlockWriteRecord&) = delete;

    // Before the first packet: the blocks' records are made (once). A record that cannot
    // be made is logged; the write goes on, as refusing it would help nobody.
    void started();
    // After the finishing command was accepted: the records go.
    void finished();

private:
    DeviceId m_device;
    std::vector<BlockPlace> m_places;
    QString m_note;
    bool m_started = false;
};
