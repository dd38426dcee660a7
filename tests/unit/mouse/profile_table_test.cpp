/*
 * Tests the profile table, a 2048-byte image of four 512-byte slots. Each slot holds a tag, a
 * settings record and a tail, and the last four bytes hold the owner's device id. The tests cover
 * the table's split into flash pieces, reading a slot with a tag check that falls back to
 * defaults, writing one slot or every slot, spreading profile-cycle button assignments to other
 * slots, and mapping an active-profile register value to a slot. Tables come from decoding
 * patterned images, so any byte a function changes by mistake shows up in a comparison.
 */
#include "mouse/profile_table.h"
#include "platform/byte_order.h"

#include <climits>
#include <numeric>

#include <gtest/gtest.h>

namespace {

// The tag a slot must carry to count as a Harvex3389 record. TagAndPieces pins its value.
constexpr DWORD kHarvex3389Tag = ProfileTag(HID_VID, PID_HARVEX3389);

// Bytes varied enough to show where each one went.
ProfileTableImage patternedImage() {
    ProfileTableImage bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + i / 256);
    return bytes;
}

MouseSettings someSettings(BYTE seed) {
    std::array<BYTE, MOUSE_SETTINGS_SIZE> bytes{};
    // Incrementing a BYTE wraps past 255, so any seed fills all 236 bytes and different seeds give
    // different records.
    std::iota(bytes.begin(), bytes.end(), seed);
    return MouseSettings::decode(bytes);
}

TEST(ProfileTableLayout, TagSettingsAndTailOfEachSlot) {
    ProfileTable table;
    for (std::size_t s = 0; s < PROFILE_SLOT_COUNT; ++s) {
        // Each slot gets its own tag, settings and tail, so a mix-up between slots fails the test.
        table.slotRecords[s].tag = 0x11110000u + static_cast<DWORD>(s);
        table.slotRecords[s].settings = someSettings(static_cast<BYTE>(10 * s));
        table.slotRecords[s].tail.fill(static_cast<BYTE>(0xE0 + s));
    }
    const ProfileTableImage bytes = table.encode();
    // Slot s starts at 512 × s. The tag is at base, the settings fill base + 4 to base + 239, and
    // the tail fills base + 240 to base + 511, which is 272 bytes.
    const std::size_t slotOffsets[] = {0, 512, 1024, 1536};
    for (std::size_t s = 0; s < PROFILE_SLOT_COUNT; ++s) {
        const std::size_t base = slotOffsets[s];
        EXPECT_EQ(platform::getU32(bytes, base), table.slotRecords[s].tag) << s;
        const auto settings = table.slotRecords[s].settings.encode();
        EXPECT_TRUE(std::equal(settings.begin(), settings.end(), bytes.begin() + base + 4)) << s;
        // These are the first and last bytes of the tail.
        EXPECT_EQ(bytes[base + 240], 0xE0 + s) << s;
        EXPECT_EQ(bytes[base + 511], 0xE0 + s) << s;
    }
}

TEST(ProfileTableLayout, DecodeEncodeKeepsEveryByte) {
    const ProfileTableImage bytes = patternedImage();
    const ProfileTable table = ProfileTable::decode(bytes);
    EXPECT_EQ(table.encode(), bytes);
    EXPECT_EQ(ProfileTable::decode(table.encode()), table);
}

TEST(ProfileTableLayout, OwnerIdInTheLastWord) {
    ProfileTableImage bytes{};
    // The product id goes at 2044 and the vendor id at 2046, each as a little-endian 16-bit value,
    // and ownerId() reads them together.
    platform::putU16(bytes, 2044, PID_HARVEXPRO);
    platform::putU16(bytes, 2046, HID_VID);
    const ProfileTable table = ProfileTable::decode(bytes);
    EXPECT_EQ(table.ownerId(), makeDeviceId(HID_VID, PID_HARVEXPRO));
    // The owner bytes are the end of slot 3's tail: 1536 + 240 = 1776 and 2044 − 1776 = 268, so
    // tail[268] is the product id's low byte. Changing that tail changes the owner.
    EXPECT_EQ(table.slotRecords[3].tail[268], PID_HARVEXPRO & 0xFF);
}

TEST(ProfileTableLayout, TagAndPieces) {
    EXPECT_EQ(kHarvex3389Tag, 0x1C6CC807u);
    EXPECT_EQ(ProfileTag(HID_VID, PID_HARVEXPRO), 0x1C6CC806u);
    // 2048 bytes in 56-byte pieces give 36 full pieces covering 2016 bytes. A 37th piece takes the
    // remaining 32.
    const auto pieces = flashPieces(PROFILE_TABLE_SIZE);
    ASSERT_EQ(pieces.size(), 37u);
    EXPECT_EQ(pieces[35].offset, 35u * 56);
    EXPECT_EQ(pieces[35].length, 56);
    EXPECT_EQ(pieces.back().offset, 2016u);
    EXPECT_EQ(pieces.back().length, 32);
}

TEST(ReadingASlot, TagDecidesBetweenRecordAndDefault) {
    ProfileTable table = ProfileTable::decode(patternedImage());
    const MouseSettings stored = someSettings(3);
    // The tail is left empty because only the tag and the settings decide what a read returns.
    table.slotRecords[1] = {kHarvex3389Tag, stored, {}};
    // Written by the HarvexPro: its product id plus one is no Harvex3389 tag.
    table.slotRecords[2] = {ProfileTag(HID_VID, PID_HARVEXPRO), stored, {}};
    MouseSettings previous;
    previous.Reserved224 = 0xAAAA;
    previous.Reserved232 = 0xBBBB;

    // This is the only way to get the stored record: the slot is within 0 to 3 and its tag equals
    // the one asked for.
    EXPECT_EQ(slotSettingsOrDefault(table, 1, kHarvex3389Tag, previous), stored);
    struct Case {
        int slot;
        const char* why;
    };
    for (const Case& c : {Case{2, "another model's tag"}, Case{0, "patterned bytes"}, Case{-1, "no slot"},
                          Case{4, "no slot"}, Case{INT_MAX, "no slot"}}) {
        const MouseSettings record = slotSettingsOrDefault(table, c.slot, kHarvex3389Tag, previous);
        EXPECT_EQ(record, defaultMouseRecord(previous)) << c.slot << ": " << c.why;
        // Every fallback still keeps the reserved words of previous.
        EXPECT_EQ(record.Reserved224, 0xAAAAu);
    }
}

TEST(ReadingASlot, ErasedTableGivesDefaultsEverywhere) {
    ProfileTableImage erased{};
    // In an erased all-0xFF table no tag matches, so every slot gives the defaults. With previous
    // set to {}, the reserved words come from a default-constructed record.
    erased.fill(0xFF);
    const ProfileTable table = ProfileTable::decode(erased);
    for (int slot = 0; slot < 4; ++slot) {
        const MouseSettings record = slotSettingsOrDefault(table, slot, kHarvex3389Tag, {});
        EXPECT_EQ(record.DpiX, (DpiValues{800, 1000, 1200, 1600, 2000}));
        EXPECT_EQ(record.LiftOffCode, 2u);
        EXPECT_EQ(record.WheelAcceleration, 1u);
    }
}

TEST(WritingASlot, OtherSlotsTailsAndOwnerStayAsRead) {
    const ProfileTableImage read = patternedImage();
    const ProfileTable table = ProfileTable::decode(read);
    const MouseSettings settings = someSettings(40);
    const ProfileTableImage written = withSlotReplaced(table, 2, kHarvex3389Tag, settings).encode();

    for (std::size_t i = 0; i < written.size(); ++i) {
        // Slot 2's tag and settings span bytes 1024 to 1263. Its tail and every other byte,
        // including the owner id, must match the read image byte for byte.
        const bool inSlot2Record = i >= 1024 && i < 1024 + 240;
        if (!inSlot2Record) {
            ASSERT_EQ(written[i], read[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(platform::getU32(written, 1024), kHarvex3389Tag);
    EXPECT_EQ(ProfileTable::decode(written).slotRecords[2].settings, settings);
    EXPECT_EQ(ProfileTable::decode(written).ownerId(), table.ownerId());

    // A slot index outside 0 to 3 returns the table unchanged instead of failing.
    EXPECT_EQ(withSlotReplaced(table, 4, kHarvex3389Tag, settings), table);
    EXPECT_EQ(withSlotReplaced(table, -1, kHarvex3389Tag, settings), table);
}

TEST(WritingASlot, DefaultOnStatusFillsEverySlotButNotTheTails) {
    ProfileTable table = ProfileTable::decode(patternedImage());
    const ProfileTable before = table;
    const MouseSettings settings = someSettings(90);
    // The tag and settings are written into every slot. The tails, and so the owner id inside slot
    // 3's tail, stay as they were.
    setEverySlot(table, kHarvex3389Tag, settings);
    for (std::size_t s = 0; s < PROFILE_SLOT_COUNT; ++s) {
        EXPECT_EQ(table.slotRecords[s].tag, kHarvex3389Tag);
        EXPECT_EQ(table.slotRecords[s].settings, settings);
        EXPECT_EQ(table.slotRecords[s].tail, before.slotRecords[s].tail);
    }
}

// A table whose slots all differ, with a foreign tag in slot 3 and entry 4 carrying flag
// bits and a parameter that the propagation must keep.
ProfileTable propagationTable() {
    ProfileTable table;
    for (std::size_t s = 0; s < PROFILE_SLOT_COUNT; ++s) {
        table.slotRecords[s].tag = kHarvex3389Tag;
        table.slotRecords[s].settings = someSettings(static_cast<BYTE>(s));
        // Entry 4 carries BME_CHECK, the extra bit 0x80 and a nonzero parameter. Propagation must
        // clear only the check bit and leave the rest alone.
        table.slotRecords[s].settings.ButtonMap[4] = {BME_CHECK | 0x80, BF_MUTE, {9, 8, 7, 6, 5, 4}};
    }
    // Slot 3 still changes in the BF_PROFILE_CYCLE cases, so propagation does not look at tags.
    table.slotRecords[3].tag = 0x12345678;
    return table;
}

struct PropagationCase {
    const char* name;
    int entry;
    BYTE function;
    // The slot that propagation must skip, or nullopt to skip none.
    std::optional<int> written;
    // Which of the four slots are expected to change.
    std::array<bool, 4> changedSlots;
};

TEST(ProfileCycle, PropagatesIntoTheSlotsOfItsFunctionButNeverTheWrittenOne) {
    // BF_PROFILE_CYCLE reaches slots 0 to 3 and BF_PROFILE_CYCLE2 reaches slots 0 to 2, minus the
    // written slot. Entry 0, entries outside 0 to 8 and other functions change nothing.
    const PropagationCase cases[] = {
        {"cycle, slot 0 written", 4, BF_PROFILE_CYCLE, 0, {false, true, true, true}},
        {"cycle, images only", 4, BF_PROFILE_CYCLE, std::nullopt, {true, true, true, true}},
        {"cycle2 leaves slot 3", 4, BF_PROFILE_CYCLE2, 0, {false, true, true, false}},
        {"cycle2 while slot 2 written", 4, BF_PROFILE_CYCLE2, 2, {true, true, false, false}},
        {"left button never", 0, BF_PROFILE_CYCLE, std::nullopt, {}},
        {"no entry 9", 9, BF_PROFILE_CYCLE, std::nullopt, {}},
        {"no entry -1", -1, BF_PROFILE_CYCLE, std::nullopt, {}},
        {"other function", 4, BF_MACRO, std::nullopt, {}},
    };
    for (const PropagationCase& c : cases) {
        const ProfileTable before = propagationTable();
        ProfileTable table = before;
        // The return value counts the slots that changed, and it is checked against the expected
        // slots below.
        const int changed = propagateProfileCycle(table, c.entry, c.function, c.written);
        int expectedChanged = 0;
        for (std::size_t s = 0; s < PROFILE_SLOT_COUNT; ++s) {
            EXPECT_EQ(table.slotRecords[s].tag, before.slotRecords[s].tag) << c.name;
            EXPECT_EQ(table.slotRecords[s].tail, before.slotRecords[s].tail) << c.name;
            if (!c.changedSlots[s]) {
                EXPECT_EQ(table.slotRecords[s], before.slotRecords[s]) << c.name << ", slot " << s;
                continue;
            }
            ++expectedChanged;
            MouseSettings expected = before.slotRecords[s].settings;
            // BME_CUSTOM is set and BME_CHECK is cleared, while bit 0x80 and the parameter bytes
            // stay as they were.
            expected.ButtonMap[4].flags = BME_CUSTOM | 0x80; // check option cleared, other bits kept
            expected.ButtonMap[4].function = c.function;
            EXPECT_EQ(table.slotRecords[s].settings, expected) << c.name << ", slot " << s;
        }
        EXPECT_EQ(changed, expectedChanged) << c.name;
    }
}

TEST(ProfileCycle, OnlyAssignedEntriesOfTheEditedRecordArePropagated) {
    MouseSettings edited;
    edited.ButtonMap[0] = {BME_CUSTOM, BF_PROFILE_CYCLE, {}};  // left button: never
    edited.ButtonMap[2] = {0, BF_PROFILE_CYCLE, {}};           // not assigned
    edited.ButtonMap[5] = {BME_CUSTOM, BF_PROFILE_CYCLE2, {}}; // slots 1 and 2 (0 is written)
    edited.ButtonMap[8] = {BME_CUSTOM, BF_PROFILE_CYCLE, {}};  // slots 1 to 3
    const ProfileTable before = propagationTable();
    ProfileTable table = before;
    // Entry 5 (BF_PROFILE_CYCLE2, slot 0 written) changes slots 1 and 2, and entry 8
    // (BF_PROFILE_CYCLE) changes slots 1 to 3. Entries 0 and 2 are skipped, so the total is 2 + 3
    // = 5.
    EXPECT_EQ(propagateProfileCycles(table, edited, 0), 5);

    EXPECT_EQ(table.slotRecords[0], before.slotRecords[0]);
    for (std::size_t s = 1; s < PROFILE_SLOT_COUNT; ++s) {
        EXPECT_EQ(table.slotRecords[s].settings.ButtonMap[0], before.slotRecords[s].settings.ButtonMap[0]);
        EXPECT_EQ(table.slotRecords[s].settings.ButtonMap[2], before.slotRecords[s].settings.ButtonMap[2]);
        EXPECT_EQ(table.slotRecords[s].settings.ButtonMap[8].function, BF_PROFILE_CYCLE);
    }
    EXPECT_EQ(table.slotRecords[2].settings.ButtonMap[5].function, BF_PROFILE_CYCLE2);
    // Slot 3 is outside BF_PROFILE_CYCLE2's reach, so its entry 5 stays as it was.
    EXPECT_EQ(table.slotRecords[3].settings.ButtonMap[5], before.slotRecords[3].settings.ButtonMap[5]);
}

TEST(ActiveProfile, RegisterValuesNeverNameASlotPastTheTable) {
    struct Case {
        DWORD reg;
        int active;
        bool marked;
        int slot;
    };
    // A register value of 0 reads as profile 1, values from 1 up pass through, and anything above
    // INT_MAX is clamped to INT_MAX. Only 1 to 3 count as profile numbers, and every other value
    // maps to slot 1.
    const Case cases[] = {
        {0, 1, true, 1},
        {1, 1, true, 1},
        {3, 3, true, 3},
        {4, 4, false, 1},
        {0x7FFFFFFF, INT_MAX, false, 1},
        {0xFFFFFFFF, INT_MAX, false, 1},
    };
    for (const Case& c : cases) {
        const int active = activeProfileFromRegister(c.reg);
        EXPECT_EQ(active, c.active) << c.reg;
        EXPECT_EQ(isProfileNumber(active), c.marked) << c.reg;
        EXPECT_EQ(profileSlotFor(active), c.slot) << c.reg;
    }
    // Zero and negative numbers also map to slot 1, so the slot is always within the table.
    EXPECT_EQ(profileSlotFor(0), 1);
    EXPECT_EQ(profileSlotFor(-3), 1);
}

} // namespace
