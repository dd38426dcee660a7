/*
 * Checks the keypad remap block against its encoded byte image. The tests cover field offsets,
 * byte-exact decode/encode round trips, each kind's empty block, the validity rule built from
 * magic and count, magic stamping, the records-in-use view and each kind's target width. Blocks
 * with chosen keys come from the shared test helpers.
 */
#include "keypad_test_blocks.h"
#include "keypads/keypad_reprogram_block.h"
#include "platform/byte_order.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Ties every byte to its index, so a round trip that moves or drops any byte shows. The i / 256
// term keeps bytes 256 apart from matching: byte 0 is 1, while byte 256 is (3328 + 1 + 1) mod 256
// = 2.
KeypadBlockImage patternedImage() {
    KeypadBlockImage bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 13 + i / 256 + 1);
    return bytes;
}

TEST(KeypadBlockLayout, FieldsAtTheirOffsets) {
    KeypadReprogramBlock block = emptyKeypadBlock(KeypadKind::NumPad);
    block.Layout = 3;
    block.Count = 0x0102;
    block.Records[0].SourceKeys[0] = 0xA0;
    block.Records[0].SourceKeys[21] = 0xA1;
    block.Records[0].Target[0] = 0xB0;
    block.Records[0].Target[18] = 0xB1;
    block.Records[0].Reserved = 0xC0;
    block.Records[21].SourceKeys[0] = 0xA2;
    block.Records[21].Reserved = 0xC1;

    // The image holds 11 magic bytes, the layout at 11 and a little-endian count at 12..13.
    // Records of 42 bytes follow from offset 14: 22 source keys, 19 target bytes and one reserved
    // byte. So record 21 starts at 14 + 21 * 42 = 896, and its reserved byte at 937 is the last
    // byte.
    const KeypadBlockImage bytes = block.encode();
    struct Field {
        std::size_t offset;
        BYTE value;
    };
    const Field fields[] = {
        {0, 'R'},   {10, '2'},   {11, 3},     {12, 0x02}, {13, 0x01}, // magic, layout, count
        {14, 0xA0}, {35, 0xA1},  {36, 0xB0},  {54, 0xB1}, {55, 0xC0}, // record 0
        {56, 0x00}, {896, 0xA2}, {937, 0xC1},                         // record 1, record 21
    };
    for (const Field& field : fields)
        EXPECT_EQ(bytes[field.offset], field.value) << "offset " << field.offset;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 11), "REPROGRAM02");
}

TEST(KeypadBlockLayout, DecodeEncodeKeepsEveryByte) {
    const KeypadBlockImage bytes = patternedImage();
    const KeypadReprogramBlock block = KeypadReprogramBlock::decode(bytes);
    EXPECT_EQ(block.encode(), bytes);
    // The count reads back little-endian from offset 12, the same two bytes the layout test
    // checks.
    EXPECT_EQ(block.Count, platform::getU16(bytes, 12));
    EXPECT_EQ(KeypadReprogramBlock::decode(block.encode()), block);
}

TEST(KeypadBlockLayout, EmptyBlockIsItsMagicAndZeros) {
    for (const auto& [kind, magic] :
         {std::pair{KeypadKind::BleNumPad, "REPROGRAM00"}, std::pair{KeypadKind::NumPad, "REPROGRAM02"}}) {
        // Each kind has its own 11-byte magic, and every byte after it must be zero.
        const KeypadBlockImage bytes = emptyKeypadBlock(kind).encode();
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 11), magic);
        EXPECT_TRUE(std::all_of(bytes.begin() + 11, bytes.end(), [](BYTE b) { return b == 0; })) << magic;
    }
}

struct ValidityCase {
    const char* name;
    KeypadKind kind;
    const char* magic;
    WORD count;
    bool valid;
};

class KeypadBlockValidity : public ::testing::TestWithParam<ValidityCase> {};

// A block is valid only with the magic of the given kind and a count of at most 22. An invalid
// one, including all-0xFF erased flash and all zeros, is replaced by that kind's empty block.
TEST_P(KeypadBlockValidity, MagicAndCountDecide) {
    const ValidityCase& c = GetParam();
    KeypadReprogramBlock block = blockWithKeys(c.kind, {4, 10});
    std::copy_n(c.magic, KEYPAD_MAGIC_SIZE, block.Magic.begin());
    block.Count = c.count;

    EXPECT_EQ(isValidKeyMap(block, c.kind), c.valid);
    const KeypadReprogramBlock kept = validOrEmptyKeyMap(block, c.kind);
    EXPECT_EQ(kept, c.valid ? block : emptyKeypadBlock(c.kind));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeypadBlockValidity,
    ::testing::Values(ValidityCase{"BleOwnMagic", KeypadKind::BleNumPad, "REPROGRAM00", 2, true},
                      ValidityCase{"BleFullCount", KeypadKind::BleNumPad, "REPROGRAM00", 22, true},
                      ValidityCase{"BleCount23", KeypadKind::BleNumPad, "REPROGRAM00", 23, false},
                      ValidityCase{"NumPadOwnMagic", KeypadKind::NumPad, "REPROGRAM02", 0, true},
                      ValidityCase{"BleMapOnNumPad", KeypadKind::NumPad, "REPROGRAM00", 2, false},
                      ValidityCase{"NumPadMapOnBle", KeypadKind::BleNumPad, "REPROGRAM02", 2, false},
                      ValidityCase{"ErasedFlash", KeypadKind::NumPad,
                                   "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 0xFFFF, false},
                      ValidityCase{"SilentDevice", KeypadKind::BleNumPad, "\0\0\0\0\0\0\0\0\0\0\0", 0,
                                   false}),
    [](const auto& row) { return std::string(row.param.name); });

// Stamping rewrites only the magic. After the old magic is copied back, the block must equal the
// original.
TEST(KeypadBlock, StampingKeepsEverythingButTheMagic) {
    KeypadReprogramBlock block = blockWithKeys(KeypadKind::BleNumPad, {0, 21});
    block.Layout = 2;
    KeypadReprogramBlock stamped = block;
    stampKeypadMagic(stamped, KeypadKind::NumPad);

    EXPECT_TRUE(hasKeypadMagic(stamped, KeypadKind::NumPad));
    stamped.Magic = block.Magic;
    EXPECT_EQ(stamped, block);
}

// A count above 22 yields no records at all, not a clamped list, so 23 and 2048 both give none.
TEST(KeypadBlock, RecordsInUseFollowAValidCountOnly) {
    KeypadReprogramBlock block = fullBlockOfStrangers(KeypadKind::NumPad);
    for (const auto& [count, inUse] :
         {std::pair<WORD, std::size_t>{0, 0}, {3, 3}, {22, 22}, {23, 0}, {2048, 0}}) {
        block.Count = count;
        EXPECT_EQ(RecordsInUse(block).size(), inUse) << count;
    }
}

// The BLE keypad keeps 17 target bytes and the NumPad 19. makeKeypadRecord zeros the bytes past
// the kind's width, and targetOf reads only that width. So byte 17 of a stored NumPad target reads
// as zero for BLE, and the reserved byte never joins the target.
TEST(KeypadBlock, TargetSizeOfEachKeypad) {
    KeypadTarget wide{};
    wide.fill(0xEE);
    const KeypadRemapRecord ble = makeKeypadRecord(4, wide, KeypadKind::BleNumPad);
    const KeypadRemapRecord numPad = makeKeypadRecord(4, wide, KeypadKind::NumPad);

    EXPECT_EQ(ble.SourceKeys, sourceKeysOf(4));
    EXPECT_EQ(ble.Target[16], 0xEE);
    EXPECT_EQ(ble.Target[17], 0x00);
    EXPECT_EQ(numPad.Target[18], 0xEE);

    KeypadRemapRecord stored = numPad;
    stored.Reserved = 0x55;
    EXPECT_EQ(targetOf(stored, KeypadKind::BleNumPad)[17], 0x00);
    EXPECT_EQ(targetOf(stored, KeypadKind::NumPad), wide);
}

} // namespace
