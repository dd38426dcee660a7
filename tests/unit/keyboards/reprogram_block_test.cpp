/*
 * Tests the byte image of a FullReprogramBlock. The layout is an 11-byte magic, then a
 * little-endian count at bytes 11 and 12, then 110 records of 38 bytes each from byte 13: 20
 * source-key bytes, 17 target bytes and 1 reserved byte. That totals 13 + 38 × 110 = 4193 bytes.
 * It also checks that tryDecode accepts only that exact length, and which magics and counts
 * CheckReprogramBlock and AcceptedRecordCount accept.
 */
#include "keyboards/full_reprogram_block.h"

#include <numeric>

#include <gtest/gtest.h>

namespace {

// i * 7 varies the bytes, and the added i / 256 keeps the pattern from repeating every 256 bytes,
// so a byte moved to another place would be noticed.
FullReprogramImage patternedImage() {
    FullReprogramImage image{};
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<BYTE>(i * 7 + i / 256);
    return image;
}

TEST(FullReprogramBlock, DecodeThenEncodeGivesEveryByteBack) {
    FullReprogramImage image = patternedImage();
    // Bytes that a text-mode file would change.
    image[20] = 0x0D;
    image[21] = 0x0A;
    image[22] = 0x1A;
    image[23] = 0x00;
    EXPECT_EQ(FullReprogramBlock::decode(std::span<const BYTE, FULL_REPROGRAM_BLOCK_SIZE>(image)).encode(),
              image);
}

// Distinct markers go into the first and last records. The last record starts at 13 + 38 × 109 =
// 4155, so its Reserved byte is 4192, the final byte of the image.
TEST(FullReprogramBlock, FieldsLieWhereTheKeyboardKeepsThem) {
    FullReprogramBlock block = EmptyReprogramBlock();
    block.Count = 0x0102;
    block.Records[0].SourceKeys[0] = 0xA1;
    block.Records[0].Target[0] = 0xB1;
    block.Records[0].Reserved = 0xC1;
    block.Records[109].SourceKeys[19] = 0xA2;
    block.Records[109].Target[16] = 0xB2;
    block.Records[109].Reserved = 0xC2;

    const FullReprogramImage image = block.encode();
    EXPECT_EQ(std::string(image.begin(), image.begin() + 11), "REPROGRAM00");
    EXPECT_EQ(image[11], 0x02); // little-endian
    EXPECT_EQ(image[12], 0x01);
    EXPECT_EQ(image[13], 0xA1);
    EXPECT_EQ(image[13 + 20], 0xB1);
    EXPECT_EQ(image[13 + 37], 0xC1);
    EXPECT_EQ(image[13 + 38 * 109 + 19], 0xA2);
    EXPECT_EQ(image[13 + 38 * 109 + 36], 0xB2);
    EXPECT_EQ(image[4192], 0xC2);
    // The sum over everything after the count equals the six markers, so no other byte was set.
    EXPECT_EQ(std::accumulate(image.begin() + 13, image.end(), 0), 0xA1 + 0xB1 + 0xC1 + 0xA2 + 0xB2 + 0xC2);
}

// Lengths one byte short and one byte long are both refused.
TEST(FullReprogramBlock, OnlyAWholeBlockDecodes) {
    const std::vector<BYTE> bytes(FULL_REPROGRAM_BLOCK_SIZE + 1, 0);
    const std::span<const BYTE> all(bytes);
    EXPECT_FALSE(FullReprogramBlock::tryDecode(all.first(FULL_REPROGRAM_BLOCK_SIZE - 1)).has_value());
    EXPECT_FALSE(FullReprogramBlock::tryDecode(all).has_value());
    EXPECT_TRUE(FullReprogramBlock::tryDecode(all.first(FULL_REPROGRAM_BLOCK_SIZE)).has_value());
}

// AcceptedRecordCount depends only on the count: it is the count when 110 or less and 0 otherwise.
// "REPROGRAM01" with a count of 3 still gives 3, even though the magic is refused.
TEST(FullReprogramBlock, ValidityAndTheCountTheEditingMayUse) {
    struct Case {
        const char* magic;
        WORD count;
        std::optional<RecordFileProblem> problem;
        WORD accepted;
    };
    const Case cases[] = {
        {"REPROGRAM00", 0, std::nullopt, 0},
        {"REPROGRAM00", 110, std::nullopt, 110},
        {"REPROGRAM00", 111, RecordFileProblem::TooManyRecords, 0},
        {"REPROGRAM00", 0xFFFF, RecordFileProblem::TooManyRecords, 0},
        {"REPROGRAM01", 3, RecordFileProblem::NoMagic, 3},            // the split keyboard's
        {"\0\0\0\0\0\0\0\0\0\0\0", 0, RecordFileProblem::NoMagic, 0}, // erased or never loaded
    };
    for (const Case& c : cases) {
        FullReprogramBlock block;
        std::copy(c.magic, c.magic + 11, block.Magic.begin());
        block.Count = c.count;
        EXPECT_EQ(CheckReprogramBlock(block), c.problem) << c.magic << " " << c.count;
        EXPECT_EQ(AcceptedRecordCount(block), c.accepted) << c.magic << " " << c.count;
    }
}

} // namespace
