/*
 * Checks the byte layout of a split keyboard reprogram block and the checks run on it. A block
 * encodes to 3313 bytes: an 11-character magic, a 2-byte record count, then 100 records of 33
 * bytes, each made of 16 source-key bytes, 16 target bytes and one reserved byte. Decoding then
 * encoding must give back every byte, tryDecode takes only input of exactly that size, and the
 * magic and count checks decide the reported problem and how many records are used.
 */
#include "keyboards/split_reprogram_block.h"
#include "platform/byte_order.h"
#include "split_test_support.h"

#include <gtest/gtest.h>

namespace {

// Bytes varied enough to show where each one went, with the bytes a text-mode copy would
// change (CR, LF, Ctrl-Z) among them.
SplitReprogramImage patternedImage() {
    SplitReprogramImage bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + i / 256);
    bytes[20] = 0x0D;
    bytes[21] = 0x0A;
    bytes[22] = 0x1A;
    return bytes;
}

TEST(SplitBlockLayout, FieldsAtTheirOffsets) {
    SplitReprogramBlock block;
    SetReprogramMagic(block);
    // Stored low byte first: bytes 11 and 12 must read 0x63 then 0x01.
    block.Count = 0x0163;
    for (std::size_t i = 0; i < SPLIT_REMAP_RECORD_COUNT; ++i) {
        block.Records[i].SourceKeys.fill(static_cast<BYTE>(i));
        block.Records[i].Target.fill(static_cast<BYTE>(0x80 + i));
        block.Records[i].Reserved = static_cast<BYTE>(0xFF - i);
    }
    const SplitReprogramImage bytes = block.encode();

    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 11), "REPROGRAM01");
    EXPECT_EQ(bytes[11], 0x63);
    EXPECT_EQ(bytes[12], 0x01);
    struct Slot {
        std::size_t record, offset;
    };
    // Record i starts at 13 + 33 * i: record 50 at 13 + 1650 = 1663 and record 99 at 13 + 3267 =
    // 3280. The checks cover the first and last source byte (+0, +15), the first and last target
    // byte (+16, +31) and the reserved byte (+32).
    for (const Slot slot : {Slot{0, 13}, Slot{1, 46}, Slot{50, 1663}, Slot{99, 3280}}) {
        EXPECT_EQ(bytes[slot.offset], slot.record) << slot.record;
        EXPECT_EQ(bytes[slot.offset + 15], slot.record) << slot.record;
        EXPECT_EQ(bytes[slot.offset + 16], 0x80 + slot.record) << slot.record;
        EXPECT_EQ(bytes[slot.offset + 31], 0x80 + slot.record) << slot.record;
        EXPECT_EQ(bytes[slot.offset + 32], 0xFF - slot.record) << slot.record;
    }
    // 13 header bytes plus 100 records of 33 bytes.
    EXPECT_EQ(bytes.size(), 3313u);
}

TEST(SplitBlockLayout, DecodeEncodeKeepsEveryByte) {
    SplitReprogramImage allOnes{};
    allOnes.fill(0xFF); // an erased layer: no magic, count 65535
    for (const SplitReprogramImage& bytes : {SplitReprogramImage{}, allOnes, patternedImage()}) {
        const SplitReprogramBlock block = SplitReprogramBlock::decode(bytes);
        EXPECT_EQ(block.encode(), bytes);
        // Decoding the encoded form must also give an equal block, not just equal bytes.
        EXPECT_EQ(SplitReprogramBlock::decode(block.encode()), block);
    }
}

TEST(SplitBlockLayout, OnlyAWholeBlockDecodes) {
    const SplitReprogramImage bytes = patternedImage();
    std::vector<BYTE> longer(bytes.begin(), bytes.end());
    longer.push_back(0);
    EXPECT_TRUE(SplitReprogramBlock::tryDecode(std::span<const BYTE>(bytes)).has_value());
    // One byte short of 3313, one byte over it, and empty input are all refused.
    EXPECT_FALSE(SplitReprogramBlock::tryDecode(std::span<const BYTE>(bytes).first(3312)).has_value());
    EXPECT_FALSE(SplitReprogramBlock::tryDecode(std::span<const BYTE>(longer)).has_value());
    EXPECT_FALSE(SplitReprogramBlock::tryDecode(std::span<const BYTE>()).has_value());
}

TEST(SplitBlockChecks, MagicAndCount) {
    struct Case {
        bool magic;
        WORD count;
        std::optional<RecordFileProblem> problem;
        WORD accepted;
    };
    // The magic is checked before the count: with no magic and 101 records the problem is NoMagic.
    // The accepted count does not depend on the magic; it is the count itself up to 100 and 0
    // above that.
    const Case cases[] = {
        {true, 0, std::nullopt, 0},
        {true, 100, std::nullopt, 100},
        {true, 101, RecordFileProblem::TooManyRecords, 0},
        {true, 0xFFFF, RecordFileProblem::TooManyRecords, 0},
        {false, 3, RecordFileProblem::NoMagic, 3},
        {false, 101, RecordFileProblem::NoMagic, 0},
    };
    for (const Case& c : cases) {
        SplitReprogramBlock block;
        if (c.magic)
            SetReprogramMagic(block);
        block.Count = c.count;
        EXPECT_EQ(CheckReprogramBlock(block), c.problem) << c.magic << " " << c.count;
        EXPECT_EQ(AcceptedRecordCount(block), c.accepted) << c.magic << " " << c.count;
    }
}

TEST(SplitBlockChecks, MagicDiffersInOneCharacter) {
    SplitReprogramBlock block;
    SetReprogramMagic(block);
    // SetReprogramMagic writes the magic that HasReprogramMagic looks for.
    EXPECT_TRUE(HasReprogramMagic(block));
    block.Magic[10] = '0'; // the keyboards' "REPROGRAM00"
    EXPECT_FALSE(HasReprogramMagic(block));
    EXPECT_EQ(CheckReprogramBlock(block), RecordFileProblem::NoMagic);
}

TEST(SplitBlockLayers, ThreeLayers) {
    // Layers 0 to 2 count; -1 and 3 fall outside.
    EXPECT_FALSE(isSplitLayer(-1));
    EXPECT_TRUE(isSplitLayer(0));
    EXPECT_TRUE(isSplitLayer(2));
    EXPECT_FALSE(isSplitLayer(3));
}

} // namespace
