#pragma once

#include "device/hid_protocol.h"
#include "device/id_block.h"
#include "mouse/mouse_settings.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

// The mouse's profile table: 2048 bytes of data flash at 0x1F000, four slots of 512 bytes.
// Slot 0 is the record the mouse works with, slots 1 to 3 are the profiles "1" to "3".

inline constexpr std::size_t PROFILE_SLOT_COUNT = 4;
inline constexpr std::size_t PROFILE_SLOT_SIZE = 512;
inline constexpr std::size_t PROFILE_TAG_SIZE = 4;
inline constexpr std::size_t PROFILE_SLOT_SETTINGS_OFFSET = PROFILE_TAG_SIZE;
inline constexpr std::size_t PROFILE_SLOT_TAIL_OFFSET = PROFILE_SLOT_SETTINGS_OFFSET + MOUSE_SETTINGS_SIZE;
inline constexpr std::size_t PROFILE_SLOT_TAIL_SIZE = PROFILE_SLOT_SIZE - PROFILE_SLOT_TAIL_OFFSET;
// The owner id in the last word: product id at 2044, vendor id at 2046. It lies in the tail
// of slot 3, which every write carries over as read.
inline constexpr std::size_t PROFILE_TABLE_OWNER_OFFSET = 2044;
inline constexpr std::size_t PROFILE_TABLE_LAST_PIECE_SIZE = PROFILE_TABLE_SIZE % FLASH_PIECE_MAX;

static_assert(PROFILE_SLOT_COUNT * PROFILE_SLOT_SIZE == PROFILE_TABLE_SIZE);
static_assert(PROFILE_SLOT_TAIL_OFFSET == 240 && PROFILE_SLOT_TAIL_SIZE == 272);
static_assert(PROFILE_TABLE_OWNER_OFFSET == (PROFILE_SLOT_COUNT - 1) * PROFILE_SLOT_SIZE +
                                                PROFILE_SLOT_TAIL_OFFSET + PROFILE_SLOT_TAIL_SIZE - 4);
static_assert(flashPieceCount(PROFILE_TABLE_SIZE) == 37);
static_assert(PROFILE_TABLE_LAST_PIECE_SIZE == 32);

using ProfileTableImage = std::array<BYTE, PROFILE_TABLE_SIZE>;

// The first word of a slot written for the model: vendor id in the high half, product id
// plus one in the low half. A slot with another first word is empty for the model.
constexpr DWORD ProfileTag(WORD vendorId, WORD productId) {
    return static_cast<DWORD>(vendorId) << 16 | (static_cast<DWORD>(productId) + 1);
}
static_assert(ProfileTag(HID_VID, PID_JOSTREL) == 0x1C6CC803);

constexpr bool isProfileSlot(int slot) {
    return slot >= 0 && slot < static_cast<int>(PROFILE_SLOT_COUNT);
}
constexpr std::size_t profileSlotOffset(std::size_t slot) {
    return slot * PROFILE_SLOT_SIZE;
}

struct ProfileSlot {
    DWORD tag = 0;
    MouseSettings settings;
    std::array<BYTE, PROFILE_SLOT_TAIL_SIZE> tail{}; // not interpreted; written back as read

    friend bool operator==(const ProfileSlot&, const ProfileSlot&) = default;
};

struct ProfileTable {
    std::array<ProfileSlot, PROFILE_SLOT_COUNT> slotRecords{};

    ProfileTableImage encode() const;
    static ProfileTable decode(std::span<const BYTE, PROFILE_TABLE_SIZE> bytes);

    // The owner id (vendor and product id) kept in the table's last word.
    DeviceId ownerId() const;
    // Whether slot holds a record written for the model with this tag; false for a slot
    // number outside 0 to 3.
    bool holdsRecord(int slot, DWORD tag) const;

    friend bool operator==(const ProfileTable&, const ProfileTable&) = default;
};

// What reading slot gives: its record when its tag is the model's, else the default record
// (reserved words from previous). A slot number outside 0 to 3 also gives the default record.
MouseSettings slotSettingsOrDefault(const ProfileTable& table, int slot, DWORD tag,
                                    const MouseSettings& previous);

// The table to write: table with slot given the tag and settings; its tail and the other
// slots stay as read. A slot number outside 0 to 3 gives the table unchanged.
ProfileTable withSlotReplaced(const ProfileTable& table, int slot, DWORD tag, const MouseSettings& settings);

// Every slot gets the tag and settings (the Status tab's Default); the tails stay.
void setEverySlot(ProfileTable& table, DWORD tag, const MouseSettings& settings);

// Profile-cycle propagation: button entry 1 to 8 gets BF_PROFILE_CYCLE in slots 0 to 3, or
// BF_PROFILE_CYCLE2 in slots 0 to 2, each slot starting from what table holds for it: flag
// BME_CUSTOM set, BME_CHECK cleared, the other flag bits and the parameter kept, tags kept
// also where they are not the model's. The slot being written keeps the record placed in it.
// Entry 0 (the left button) and any other function are never propagated. Returns the number
// of slots given the function (each is paced by a pause on the device).
int propagateProfileCycle(ProfileTable& table, int entry, BYTE function, std::optional<int> slotBeingWritten);

// The propagation for every entry 1 to 8 of edited that carries BME_CUSTOM with
// BF_PROFILE_CYCLE or BF_PROFILE_CYCLE2. Returns the number of slots given a function.
int propagateProfileCycles(ProfileTable& table, const MouseSettings& edited,
                           std::optional<int> slotBeingWritten);

// A table that an interrupted write left behind: pieces go out in address order and the
// owner id lies in the last one, so a cut write always leaves it erased, together with
// everything after the last piece that arrived.
inline constexpr DWORD PROFILE_TABLE_ERASED_WORD = 0xFFFFFFFF;
static_assert(PROFILE_TABLE_ERASED_WORD == OWNER_ID_ERASED);
bool ownerErased(const ProfileTable& table);

// Where the erased end of image begins: the first byte of the run of 0xFF bytes that
// reaches the table's end (PROFILE_TABLE_SIZE when the last byte is written).
std::size_t erasedTailStart(const ProfileTableImage& image);

// Whether read is what a cut write left of the table kept from the last whole read: its
// owner id is erased where kept has one (its slot tags then differ or not, as the cut fell).
bool tableDamaged(const ProfileTable& read, const ProfileTable& kept);

// The table a write starts from after read was found damaged: what the cut write had
// written stays, everything from its cut on comes from kept. A slot whose tag or settings
// the cut reached is taken whole from kept, so that no record is half old and half erased.
ProfileTable restoredTable(const ProfileTable& read, const ProfileTable& kept);

// The table the next write starts from: read itself, or restoredTable when read is damaged
// against kept or writeCut (the program's record of a write of the table that did not end
// stands, block_write_record.h): a mouse whose erase leaves old bytes shows no erased owner.
struct WriteBase {
    ProfileTable table;
    bool restored = false;
};
WriteBase writeBaseFor(const ProfileTable& read, const std::optional<ProfileTable>& kept,
                       bool writeCut = false);

// The active profile from MOUSEREG_PROFILE: 0 is taken as 1; a larger value is kept, so
// that no profile button is marked for it, but limited to what an int holds.
int activeProfileFromRegister(DWORD value);
// Whether active names a profile slot, 1 to 3.
constexpr bool isProfileNumber(int active) {
    return active >= 1 && active < static_cast<int>(PROFILE_SLOT_COUNT);
}
// The profile slot that LOAD and SAVE use for active: itself for 1 to 3, else profile 1.
constexpr int profileSlotFor(int active) {
    return isProfileNumber(active) ? active : 1;
}
