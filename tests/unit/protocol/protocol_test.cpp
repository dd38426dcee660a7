/*
 * Checks the HID command packets byte for byte against hand-built expectations, then the rule that
 * splits a flash block into pieces, the reply checks, version packing and formatting, and the
 * constants of the block write sequences. Each packet is compared only over its first
 * HID_CMD_PACKET_SIZE bytes. bytes() builds each expectation as a header plus zero padding, and
 * every expectation here comes to 64 bytes, for example 12 header bytes plus 52 zeros.
 */
#include "device/hid_protocol.h"

#include <numeric>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAreArray;

// Copies only the first HID_CMD_PACKET_SIZE bytes of a packet, so ElementsAreArray checks the
// length as well as the content.
std::vector<BYTE> sent(const HID_CMD_PACKET& packet) {
    return {packet.begin(), packet.begin() + HID_CMD_PACKET_SIZE};
}

// Takes the header as ints so hex literals and characters need no cast, then appends zerosAfter
// zero bytes; bytes({0x07}, 63) gives 0x07 followed by 63 zeros.
std::vector<BYTE> bytes(std::initializer_list<int> head, std::size_t zerosAfter) {
    std::vector<BYTE> result;
    for (int value : head)
        result.push_back(static_cast<BYTE>(value));
    result.resize(result.size() + zerosAfter, 0);
    return result;
}

TEST(ProtocolPackets, KeyMapWriteSequenceIsByteExact) {
    // The erase header is the command, a region byte, a zero, then the length 0x1061 (4193) and
    // the address 0xC000, each stored in four bytes with the least significant byte first.
    EXPECT_THAT(sent(erasePacket(REGION_DATAFLASH, FULL_REPROGRAM_BLOCK_SIZE, KEYMAP_BLOCK_ADDR)),
                ElementsAreArray(bytes({0xF1, 0x03, 0, 0, 0x61, 0x10, 0, 0, 0x00, 0xC0, 0, 0}, 52)));

    // A full piece of 56 bytes numbered 1 to 56, so a shifted or truncated copy shows up in the
    // comparison.
    std::vector<BYTE> piece(FLASH_PIECE_MAX);
    std::iota(piece.begin(), piece.end(), BYTE{1});
    // A write header is eight bytes: command, piece length 0x38 (56), region, a zero, then the
    // address; with 56 data bytes it fills the whole packet and leaves no padding.
    std::vector<BYTE> expectedPiece = bytes({0xF2, 0x38, 0x03, 0, 0x00, 0xC0, 0, 0}, 0);
    expectedPiece.insert(expectedPiece.end(), piece.begin(), piece.end());
    EXPECT_THAT(sent(writePacket(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, piece)),
                ElementsAreArray(expectedPiece));

    EXPECT_THAT(sent(commandPacket(HIDCMD_APPLY)), ElementsAreArray(bytes({0x07}, 63)));
}

TEST(ProtocolPackets, MacroStoreMagicIsByteExact) {
    const BYTE magic[] = {'K', 'R', 'A', 'M'};
    // The magic's four characters follow the header as their ASCII codes, and the address bytes 00
    // 00 01 00 put the table at 0x10000.
    EXPECT_THAT(
        sent(writePacket(REGION_DATAFLASH, KRAM_TABLE_ADDR, magic)),
        ElementsAreArray(bytes({0xF2, 0x04, 0x03, 0, 0x00, 0x00, 0x01, 0x00, 0x4B, 0x52, 0x41, 0x4D}, 52)));
}

TEST(ProtocolPackets, RegisterLedAndResetPackets) {
    // A register read carries the register number then 4; a register write adds the value low byte
    // first, so 0x04030201 goes out as 01 02 03 04.
    EXPECT_THAT(sent(getRegisterPacket(MOUSEREG_DPI_STAGE)), ElementsAreArray(bytes({0xF5, 0x07, 4}, 61)));
    EXPECT_THAT(sent(setRegisterPacket(MOUSEREG_PROFILE, 0x04030201)),
                ElementsAreArray(bytes({0xF6, 0x1C, 4, 0x01, 0x02, 0x03, 0x04}, 57)));
    EXPECT_THAT(sent(ledSetPacket({1, 2, 0, 1, 2, 0})),
                ElementsAreArray(bytes({0x06, 0x01, 1, 2, 0, 1, 2, 0}, 56)));
    EXPECT_THAT(sent(resetPacket()), ElementsAreArray(bytes({0xF4, 0x01}, 62)));
}

TEST(ProtocolPackets, WritePacketNeverCarriesMoreThanOnePiece) {
    // Seventy bytes exceed one piece: only the first 56 are taken, the last of them landing at
    // index FLASH_PIECE_HEADER_SIZE + 55, and a read request for 200 bytes is likewise capped at
    // 56.
    const std::vector<BYTE> tooLong(70, 0xAB);
    const HID_CMD_PACKET packet = writePacket(REGION_APROM, 0, tooLong);
    EXPECT_EQ(packet[1], FLASH_PIECE_MAX);
    EXPECT_EQ(packet[FLASH_PIECE_HEADER_SIZE + FLASH_PIECE_MAX - 1], 0xAB);
    EXPECT_EQ(readPacket(REGION_DATAFLASH, 0, 200)[1], FLASH_PIECE_MAX);
}

TEST(PieceRule, BlockSizesSplitIntoTheirPieces) {
    struct Case {
        DWORD total;
        std::size_t count;
        BYTE lastLength;
    };
    // Each total gives ceil(total / 56) pieces, and the last piece holds the remainder: 4193 is 74
    // full pieces plus 49, 2048 is 36 plus 32, and 56 is one full piece, not a full piece followed
    // by an empty one.
    const Case cases[] = {{4193, 75, 49}, {938, 17, 42}, {3313, 60, 9},
                          {2048, 37, 32}, {4096, 74, 8}, {56, 1, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const auto pieces = flashPieces(c.total);
        ASSERT_EQ(pieces.size(), c.count);
        EXPECT_EQ(pieces.back().length, c.lastLength);
        DWORD covered = 0;
        // Pieces must be contiguous: each offset equals the sum of the lengths before it, and the
        // lengths add up to the total.
        for (const FlashPiece& piece : pieces) {
            EXPECT_EQ(piece.offset, covered);
            covered += piece.length;
        }
        EXPECT_EQ(covered, c.total);
    }
    // A zero length yields no pieces at all.
    EXPECT_TRUE(flashPieces(0).empty());
}

TEST(PieceRule, KeyMapReadAddressesRunFromC000ToD030) {
    const auto pieces = flashPieces(FULL_REPROGRAM_BLOCK_SIZE);
    const HID_CMD_PACKET first =
        readPacket(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR + pieces.front().offset, pieces.front().length);
    const HID_CMD_PACKET last =
        readPacket(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR + pieces.back().offset, pieces.back().length);
    // The last of the 75 pieces starts at offset 74 × 56 = 0x1030, so its read goes to 0xC000 +
    // 0x1030 = 0xD030 for 49 bytes.
    EXPECT_THAT(sent(first), ElementsAreArray(bytes({0xF3, 56, 3, 0, 0x00, 0xC0, 0, 0}, 56)));
    EXPECT_THAT(sent(last), ElementsAreArray(bytes({0xF3, 49, 3, 0, 0x30, 0xD0, 0, 0}, 56)));
}

TEST(ReplyChecks, EchoAndBootWriteConfirmation) {
    HID_REPLY_PACKET reply{};
    reply[0] = HIDCMD_READ;
    // An echo needs a nonzero reply length and a first byte equal to the command sent.
    EXPECT_TRUE(replyEchoes(reply, 64, HIDCMD_READ));
    EXPECT_FALSE(replyEchoes(reply, 0, HIDCMD_READ));
    EXPECT_FALSE(replyEchoes(reply, 64, HIDCMD_GET_VERSION));

    const BYTE data[] = {9, 8, 7};
    const HID_CMD_PACKET piece = writePacket(REGION_APROM, 0x40, data);
    // A confirming boot echo is the write command, a status of 1, then the piece's data from byte
    // 2 on.
    HID_REPLY_PACKET echo{};
    echo[0] = HIDCMD_WRITE;
    echo[1] = 1;
    std::copy(std::begin(data), std::end(data), echo.begin() + 2);
    EXPECT_TRUE(bootWriteConfirmed(echo, 64, piece));
    // Four bytes cannot hold the two-byte prefix plus the three data bytes.
    EXPECT_FALSE(bootWriteConfirmed(echo, 4, piece)) << "a reply too short for the echo";
    echo[1] = 0;
    EXPECT_FALSE(bootWriteConfirmed(echo, 64, piece)) << "status 0 refuses even when the data match";
    echo[1] = 1;
    // Changing the last echoed data byte, 7, breaks the match.
    echo[4] = 0;
    EXPECT_FALSE(bootWriteConfirmed(echo, 64, piece));
}

TEST(Versions, FormatAndCompare) {
    // The first byte is packed highest; formatting prints it, a point, then the other two, the
    // last as a hex digit, so 0x0A shows as A.
    EXPECT_EQ(versionFromBytes(1, 2, 3), 0x010203u);
    EXPECT_EQ(formatVersion(0x010203), "1.23");
    EXPECT_EQ(formatVersion(0x010209), "1.29");
    EXPECT_EQ(formatVersion(0x01020A), "1.2A");
    // Packed values compare as numbers, so a last byte of 10 sorts after 9.
    EXPECT_LT(versionFromBytes(1, 2, 9), versionFromBytes(1, 2, 10));
}

TEST(WriteSequences, AddressesAndPauses) {
    EXPECT_EQ(splitLayerAddress(0), 0x5000u);
    EXPECT_EQ(splitLayerAddress(2), 0x7000u);
    // A split layer sequence erases from address 0 over SPLIT_REPROGRAM_BLOCK_SIZE but writes at
    // the layer's own address.
    const BlockWriteSequence split = splitLayerSequence(2);
    EXPECT_EQ(split.eraseAddress, 0u);
    EXPECT_EQ(split.eraseLength, SPLIT_REPROGRAM_BLOCK_SIZE);
    EXPECT_EQ(split.writeAddress, 0x7000u);
    EXPECT_EQ(numPadLayerSequence(0).writeAddress, NUMPAD_LAYER1_ADDR);
    EXPECT_EQ(numPadLayerSequence(1).writeAddress, NUMPAD_LAYER2_ADDR);
    EXPECT_EQ(numPadLayerSequence(1).pauseAfterFinishMs, 500);
    EXPECT_EQ(FULL_REPROGRAM_SEQUENCE.pauseAfterEraseMs, 200);
    EXPECT_EQ(PROFILE_TABLE_SEQUENCE.finishCode, HIDCMD_MOUSE_COMMIT);
    EXPECT_EQ(erasePauseMs(0xF000), 1240);
}

} // namespace
