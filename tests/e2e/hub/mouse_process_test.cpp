// A mouse's profile table when the program is killed in the middle of writing it.
#include "device/hid_protocol.h"
#include "e2e/hub/program_process.h"
#include "mouse/profile_table.h"

#include <QDir>

namespace {

using processtest::ProgramProcess;

ProfileTable tableOf(const devsim::Device& mouse) {
    const std::vector<std::uint8_t> bytes =
        mouse.readFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR, PROFILE_TABLE_SIZE);
    return ProfileTable::decode(std::span<const BYTE, PROFILE_TABLE_SIZE>(bytes.data(), PROFILE_TABLE_SIZE));
}

// Write pieces that reached the mouse, accepted or not.
int piecesSent(testsupport::SimulatedBus& bus) {
    int pieces = 0;
    for (const devsim::TranscriptEntry& entry : bus.simulator().transcript())
        pieces += entry.toDevice && !entry.isNote() && entry.report[1] == HIDCMD_WRITE ? 1 : 0;
    return pieces;
}

devsim::Faults strictFlash() {
    devsim::Faults faults;
    faults.refuseUnerasedWrites = true;
    return faults;
}

class MouseProcess : public ProgramProcess {
protected:
    // The unit's kept table, named by its serial number.
    bool tableKept() const {
        return !QDir(home() + QStringLiteral("/Documents/TOLVARNCONTROLCENTER"))
                    .entryList({QStringLiteral("MouseProfileTable_1C6C_C804_S*.bin")}, QDir::Files)
                    .isEmpty();
    }
};

// A table left cut, a program killed while it writes the table back at piece 10, and a
// third start: profiles 1 to 3 and the owner id are those of the last whole read.
TEST_F(MouseProcess, AWriteKilledAtPiece10IsPutRightAtTheNextStart) {
    // With a serial number the kept table is the mouse's own: the repair asks nothing.
    devsim::Device& mouse = bus.simulator().addUnpluggedDevice(devsim::Product::Harvex);
    mouse.setSerialNumber("M1");
    mouse.plugIn();
    mouse.setFaults(strictFlash());
    ProfileTable before = tableOf(mouse);
    for (std::size_t slot = 1; slot < PROFILE_SLOT_COUNT; ++slot)
        before.slotRecords[slot].settings.DpiX[3] = static_cast<DWORD>(1000 + 300 * slot);
    const ProfileTableImage image = before.encode();
    mouse.writeFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR, image);

    // A first run reads the table whole and keeps it.
    {
        auto copy = start();
        ASSERT_TRUE(copy->waitUntil([&] { return tableKept(); })) << copy->log().toStdString();
    }
    // What a write cut at piece 20 leaves.
    mouse.writeFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR + 20 * FLASH_PIECE_MAX,
                     std::vector<std::uint8_t>(PROFILE_TABLE_SIZE - 20 * FLASH_PIECE_MAX, 0xFF));

    // The second run writes the table back; the 11th piece gets no answer, and the program
    // is killed while it waits for it.
    devsim::Faults stuck = strictFlash();
    stuck.refuseWritePiece = 11;
    stuck.refuseWritePieceCount = 0;
    mouse.setFaults(stuck);
    bus.simulator().clearTranscript();
    {
        auto copy = start();
        ASSERT_TRUE(copy->waitUntil([&] { return piecesSent(bus) >= 11; })) << copy->log().toStdString();
        copy->signal(SIGKILL);
        ASSERT_FALSE(copy->waitForEnd());
    }
    const ProfileTable killed = tableOf(mouse);
    ASSERT_EQ(killed.ownerId(), PROFILE_TABLE_ERASED_WORD);
    ASSERT_NE(killed.slotRecords[2], before.slotRecords[2]);

    mouse.setFaults(strictFlash());
    bus.simulator().clearTranscript();
    const std::uint32_t finishes = mouse.finishCount();
    {
        auto copy = start();
        ASSERT_TRUE(copy->waitUntil([&] { return mouse.finishCount() > finishes; }))
            << copy->log().toStdString();
    }
    const ProfileTable after = tableOf(mouse);
    for (std::size_t slot = 0; slot < PROFILE_SLOT_COUNT; ++slot)
        EXPECT_EQ(after.slotRecords[slot], before.slotRecords[slot]) << slot;
    EXPECT_EQ(after.ownerId(), before.ownerId());
    for (const devsim::TranscriptEntry& entry : bus.simulator().transcript())
        EXPECT_FALSE(entry.isNote());
    EXPECT_TRUE(mouse.protocolErrors().empty());
}

} // namespace
