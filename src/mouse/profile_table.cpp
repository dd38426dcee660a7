/*
 * Maps the 2048-byte profile table to four ProfileSlot records and back, edits slots, and decides
 * which table a write should start from. Each 512-byte slot is a 4-byte tag, the 236-byte settings
 * image and a 272-byte tail that is carried through unchanged. The editing helpers work on decoded
 * tables, and encode produces the bytes to write. ownerErased, erasedTailStart, tableDamaged and
 * restoredTable come together in writeBaseFor. It compares a freshly read table with one kept from
 * an earlier whole read, and rebuilds the table when a write appears to have been cut.
 */
#include "mouse/profile_table.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <limits>

// Slot s is laid out at s * 512 as tag at +0, settings at +4 and tail at +240. Together these
// cover all 2048 bytes, so encoding a decoded image reproduces it byte for byte.
ProfileTableImage ProfileTable::encode() const {
    ProfileTableImage bytes{};
    for (std::size_t s = 0; s < PROFILE_SLOT_COUNT; ++s) {
        const std::size_t base = profileSlotOffset(s);
        platform::putU32(bytes, base, slotRecords[s].tag);
        const auto settings = slotRecords[s].settings.encode();
        std::copy(settings.begin(), settings.end(), bytes.begin() + base + PROFILE_SLOT_SETTINGS_OFFSET);
        std::copy(slotRecords[s].tail.begin(), slotRecords[s].tail.end(),
                  bytes.begin() + base + PROFILE_SLOT_TAIL_OFFSET);
    }
    return bytes;
}

ProfileTable ProfileTable::decode(std::span<const BYTE, PROFILE_TABLE_SIZE> bytes) {
    ProfileTable table;
    for (std::size_t s = 0; s < PROFILE_SLOT_COUNT; ++s) {
        // A fixed-extent view of one slot, so the tag, settings and tail subspans below are
        // checked at compile time.
        const auto slot = bytes.subspan(profileSlotOffset(s)).first<PROFILE_SLOT_SIZE>();
        table.slotRecords[s].tag = platform::getU32(slot, 0);
        table.slotRecords[s].settings =
            MouseSettings::decode(slot.subspan<PROFILE_SLOT_SETTINGS_OFFSET, MOUSE_SETTINGS_SIZE>());
        const auto tail = slot.subspan<PROFILE_SLOT_TAIL_OFFSET, PROFILE_SLOT_TAIL_SIZE>();
        std::copy(tail.begin(), tail.end(), table.slotRecords[s].tail.begin());
    }
    return table;
}

DeviceId ProfileTable::ownerId() const {
    // 2044 - 1536 - 240 = 268, the position of the owner word within slot 3's 272-byte tail. The
    // product id is at tail[268] and the vendor id at tail[270]. makeDeviceId takes the vendor
    // first.
    constexpr std::size_t inTail =
        PROFILE_TABLE_OWNER_OFFSET - profileSlotOffset(PROFILE_SLOT_COUNT - 1) - PROFILE_SLOT_TAIL_OFFSET;
    const auto& tail = slotRecords[PROFILE_SLOT_COUNT - 1].tail;
    return makeDeviceId(platform::getU16(tail, inTail + 2), platform::getU16(tail, inTail));
}

// The bounds check comes before indexing, so slot -1 or 4 gives false instead of reading outside
// slotRecords.
bool ProfileTable::holdsRecord(int slot, DWORD tag) const {
    return isProfileSlot(slot) && slotRecords[static_cast<std::size_t>(slot)].tag == tag;
}

MouseSettings slotSettingsOrDefault(const ProfileTable& table, int slot, DWORD tag,
                                    const MouseSettings& previous) {
    if (table.holdsRecord(slot, tag))
        return table.slotRecords[static_cast<std::size_t>(slot)].settings;
    return defaultMouseRecord(previous);
}

ProfileTable withSlotReplaced(const ProfileTable& table, int slot, DWORD tag, const MouseSettings& settings) {
    ProfileTable out = table;
    if (isProfileSlot(slot)) {
        out.slotRecords[static_cast<std::size_t>(slot)].tag = tag;
        out.slotRecords[static_cast<std::size_t>(slot)].settings = settings;
    }
    return out;
}

void setEverySlot(ProfileTable& table, DWORD tag, const MouseSettings& settings) {
    for (ProfileSlot& slot : table.slotRecords) {
        slot.tag = tag;
        slot.settings = settings;
    }
}

// Only the two cycle functions select a slot count: 4 for BF_PROFILE_CYCLE and 3 (slots 0 to 2)
// for BF_PROFILE_CYCLE2. Any other function, or an entry outside 1 to 8, returns 0 and leaves the
// table untouched.
int propagateProfileCycle(ProfileTable& table, int entry, BYTE function,
                          std::optional<int> slotBeingWritten) {
    std::size_t slotCount = 0;
    if (function == BF_PROFILE_CYCLE)
        slotCount = PROFILE_SLOT_COUNT;
    else if (function == BF_PROFILE_CYCLE2)
        slotCount = PROFILE_SLOT_COUNT - 1;
    if (slotCount == 0 || entry <= MB_LEFT || entry >= static_cast<int>(MOUSE_BUTTON_COUNT))
        return 0;

    int changed = 0;
    for (std::size_t s = 0; s < slotCount; ++s) {
        // That slot already holds the record being placed in it and is neither changed nor
        // counted.
        if (slotBeingWritten && *slotBeingWritten == static_cast<int>(s))
            continue;
        ButtonMapEntry& button = table.slotRecords[s].settings.ButtonMap[static_cast<std::size_t>(entry)];
        // For example, flags of BME_CHECK | x become x | BME_CUSTOM. The parameter and the slot's
        // tag are left as they are.
        button.flags = static_cast<BYTE>((button.flags & ~BME_CHECK) | BME_CUSTOM);
        button.function = function;
        // With BF_PROFILE_CYCLE and slot 2 being written, slots 0, 1 and 3 change and 3 is
        // returned.
        ++changed;
    }
    return changed;
}

int propagateProfileCycles(ProfileTable& table, const MouseSettings& edited,
                           std::optional<int> slotBeingWritten) {
    int changed = 0;
    // Starts after MB_LEFT, so the left button's entry is never propagated.
    for (int entry = MB_LEFT + 1; entry < static_cast<int>(MOUSE_BUTTON_COUNT); ++entry) {
        const ButtonMapEntry& button = edited.ButtonMap[static_cast<std::size_t>(entry)];
        if (!button.isCustom())
            continue;
        // Counts add up per entry. Two buttons with BF_PROFILE_CYCLE and no slot being written
        // give 4 + 4 = 8.
        if (button.function == BF_PROFILE_CYCLE || button.function == BF_PROFILE_CYCLE2)
            changed += propagateProfileCycle(table, entry, button.function, slotBeingWritten);
    }
    return changed;
}

bool ownerErased(const ProfileTable& table) {
    return table.ownerId() == PROFILE_TABLE_ERASED_WORD;
}

// Walks back from the end while bytes read 0xFF. If bytes 1000 to 2047 are 0xFF the result is
// 1000; an all-0xFF image gives 0, and a last byte other than 0xFF gives 2048.
std::size_t erasedTailStart(const ProfileTableImage& image) {
    std::size_t start = image.size();
    while (start > 0 && image[start - 1] == 0xFF)
        --start;
    return start;
}

bool tableDamaged(const ProfileTable& read, const ProfileTable& kept) {
    // Every cut write loses the owner id; a table whose slots were changed whole (by
    // another computer, say) keeps it and is taken as it reads.
    return ownerErased(read) && !ownerErased(kept);
}

// Starts from kept's image and overwrites it with read's bytes up to the cut. Everything from the
// cut on therefore comes from kept.
ProfileTable restoredTable(const ProfileTable& read, const ProfileTable& kept) {
    const ProfileTableImage readImage = read.encode();
    ProfileTableImage image = kept.encode();
    const std::size_t cut = erasedTailStart(readImage);
    std::copy(readImage.begin(), readImage.begin() + static_cast<std::ptrdiff_t>(cut), image.begin());
    // When cut is 2048, read is taken whole and nothing more is patched.
    if (cut < image.size()) {
        // slotStart is the start of the slot containing the cut. For example, cut 1100 gives
        // slotStart 1024, and since 1100 < 1024 + 240, slot 2's tag and settings come from kept
        // whole. Cut 1300 lies in the tail, so nothing more is copied.
        const std::size_t slotStart = cut - cut % PROFILE_SLOT_SIZE;
        if (cut < slotStart + PROFILE_SLOT_TAIL_OFFSET) {
            // Encoded again because image already holds read's bytes below the cut.
            const ProfileTableImage keptImage = kept.encode();
            std::copy_n(keptImage.begin() + static_cast<std::ptrdiff_t>(slotStart), PROFILE_SLOT_TAIL_OFFSET,
                        image.begin() + static_cast<std::ptrdiff_t>(slotStart));
        }
    }
    return ProfileTable::decode(image);
}

// Restores only when a kept table exists and either writeCut is set or tableDamaged holds. Without
// kept, read is returned as is, and restored simply repeats writeCut.
WriteBase writeBaseFor(const ProfileTable& read, const std::optional<ProfileTable>& kept, bool writeCut) {
    if (kept && (writeCut || tableDamaged(read, *kept)))
        return {restoredTable(read, *kept), true};
    return {read, writeCut};
}

// Examples: 0 gives 1, 3 gives 3, and 0xFFFFFFFF is clamped to 2147483647.
int activeProfileFromRegister(DWORD value) {
    if (value == 0)
        return 1;
    return static_cast<int>(std::min<DWORD>(value, std::numeric_limits<int>::max()));
}
