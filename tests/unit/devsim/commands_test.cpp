/*
 * Drives one simulated split device through its vendor HID link and checks each application
 * command's reply and the device state it leaves behind. It also checks flash round trips through
 * the piece rule, where regions sit in flash, and that out-of-range or out-of-mode flash access is
 * refused. The fixture adds the device before opening its link. head checks for a full 65-byte
 * reply and strips the report id. writeBlock and readBlock split a block with flashPieces and send
 * one packet per piece. Refusals are checked through protocolErrors, which the device fills as it
 * rejects reports.
 */
#include "devsim_test_support.h"
#include "platform/byte_order.h"

#include <gmock/gmock.h>

namespace devsim::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Byte i is seed + 7*i cut to 8 bits, so seed 3 gives 3, 10, 17, and i = 37 gives 262, which
// becomes 6; neighbouring bytes always differ, so a piece written at the wrong offset shows up.
std::vector<std::uint8_t> pattern(std::size_t length, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

class DevsimApplication : public DevsimTest {
protected:
    // Members are built in declaration order, so the device exists before link looks up its vendor
    // socket; swapping these two lines would open a link to a socket name taken from an
    // uninitialised reference.
    Device& device = simulator.addDevice(Product::Split);
    Link link = vendorLink(device);

    // A good reply moves 65 bytes, the report id plus 64 payload bytes. The returned bytes start
    // after the report id. A failed exchange leaves the report zeroed, so the caller's checks fail
    // as well as these.
    std::vector<std::uint8_t> head(const Link::Reply& reply, std::size_t count) {
        EXPECT_TRUE(reply.transfer.ok());
        EXPECT_EQ(reply.moved(), 65);
        return {reply.report.begin() + 1, reply.report.begin() + 1 + static_cast<std::ptrdiff_t>(count)};
    }

    // Writes through the piece rule and checks every piece was accepted.
    void writeBlock(BYTE region, DWORD address, const std::vector<std::uint8_t>& bytes) {
        // Piece offsets are relative to the block, so each packet's address is the block address
        // plus the offset, and its data is the matching slice of bytes.
        for (const auto& piece : flashPieces(static_cast<DWORD>(bytes.size()))) {
            const auto packet = writePacket(region, address + piece.offset,
                                            std::span(bytes).subspan(piece.offset, piece.length));
            EXPECT_THAT(head(link.exchange(packet), 2), ElementsAre(HIDCMD_WRITE, 1));
        }
    }

    // Returns exactly length bytes, joined from the pieces in order; each reply must echo
    // HIDCMD_READ before its data are taken.
    std::vector<std::uint8_t> readBlock(BYTE region, DWORD address, DWORD length) {
        std::vector<std::uint8_t> bytes;
        for (const auto& piece : flashPieces(length)) {
            const auto reply = link.exchange(readPacket(region, address + piece.offset, piece.length));
            EXPECT_TRUE(replyEchoes(reply.payload(), 64, HIDCMD_READ));
            // Report byte 0 is the report id and payload bytes 0 and 1 come before the data, so
            // data start at report index 3.
            bytes.insert(bytes.end(), reply.report.begin() + 3, reply.report.begin() + 3 + piece.length);
        }
        return bytes;
    }
};

TEST_F(DevsimApplication, EveryApplicationCommandAnswersAsThePagesExpect) {
    // 0x01020A comes back as the bytes 1, 2 and 0x0A after the leading 0xF0.
    device.setFirmwareVersion(0x01020A);
    EXPECT_THAT(head(link.exchange(commandPacket(HIDCMD_GET_VERSION)), 4), ElementsAre(0xF0, 1, 2, 0x0A));

    // Before the info block is changed, its first byte is kDefaultLayoutCode.
    EXPECT_EQ(head(link.exchange(commandPacket(HIDCMD_READ_INFO)), 1)[0], kDefaultLayoutCode);
    auto info = device.infoBlock();
    // Setting the first and last bytes, 0 and 63, shows the reply carries the whole 64-byte block.
    info[0] = 105;
    info[63] = 0x5A;
    device.setInfoBlock(info);
    EXPECT_EQ(head(link.exchange(commandPacket(HIDCMD_READ_INFO)), 64),
              std::vector(info.begin(), info.end()));

    link.exchange(ledSetPacket({1, 0, 2, 1, 0, 1}));
    EXPECT_THAT(device.leds(), ElementsAre(1, 0, 2, 1, 0, 1));
    EXPECT_THAT(head(link.exchange(commandPacket(HIDCMD_LED, LED_READ)), 6), ElementsAre(1, 0, 2, 1, 0, 1));

    device.setBattery(57);
    EXPECT_EQ(head(link.exchange(commandPacket(HIDCMD_BATTERY)), 1)[0], 57);

    link.exchange(commandPacket(HIDCMD_SET_LAYER, 1));
    EXPECT_EQ(device.layer(), 1);
    EXPECT_THAT(head(link.exchange(commandPacket(HIDCMD_GET_LAYER, 1)), 2), ElementsAre(HIDCMD_GET_LAYER, 1));
    link.exchange(commandPacket(HIDCMD_SET_LED_MODE, 1));
    EXPECT_THAT(head(link.exchange(commandPacket(HIDCMD_GET_LED_MODE, 1)), 2),
                ElementsAre(HIDCMD_GET_LED_MODE, 1));

    // The reply gives the code, the register, a length of 4 and then the value low byte first:
    // 0x01020303 becomes 03 03 02 01.
    link.exchange(setRegisterPacket(MOUSEREG_PROFILE, 0x01020303));
    EXPECT_EQ(device.registerValue(MOUSEREG_PROFILE), 0x01020303u);
    EXPECT_THAT(head(link.exchange(getRegisterPacket(MOUSEREG_PROFILE)), 7),
                ElementsAre(HIDCMD_GET_REG, MOUSEREG_PROFILE, 4, 0x03, 0x03, 0x02, 0x01));

    link.exchange(commandPacket(HIDCMD_APPLY));
    link.exchange(commandPacket(HIDCMD_MOUSE_COMMIT));
    // Apply and mouse commit both count as a finish, hence 2, and neither logs an error.
    EXPECT_EQ(device.finishCount(), 2u);
    EXPECT_TRUE(device.protocolErrors().empty());

    // An unknown code is echoed with status 0 and logged once, with the code written in hex.
    EXPECT_THAT(head(link.exchange(commandPacket(0x42)), 2), ElementsAre(0x42, 0));
    ASSERT_EQ(device.protocolErrors().size(), 1u);
    EXPECT_THAT(device.protocolErrors()[0], HasSubstr("0x42"));
}

TEST_F(DevsimApplication, DataFlashRoundTripWithErasedBytesReadingFF) {
    const auto data = pattern(100, 3);
    EXPECT_THAT(
        head(link.exchange(erasePacket(REGION_DATAFLASH, FULL_REPROGRAM_BLOCK_SIZE, KEYMAP_BLOCK_ADDR)), 2),
        ElementsAre(HIDCMD_ERASE, 1));
    writeBlock(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, data);

    // Reading 120 bytes after a 100-byte write shows the bytes never written still read as erased
    // 0xFF.
    const auto back = readBlock(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, 120);
    EXPECT_EQ(std::vector(back.begin(), back.begin() + 100), data);
    EXPECT_THAT(std::vector(back.begin() + 100, back.end()), Each(0xFF));
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, 100), data);

    // A second erase, with the keypad block length, clears the written bytes again.
    link.exchange(erasePacket(REGION_DATAFLASH, KEYPAD_REPROGRAM_BLOCK_SIZE, KEYMAP_BLOCK_ADDR));
    EXPECT_THAT(readBlock(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, 100), Each(0xFF));
}

TEST_F(DevsimApplication, SplitLayersAndBootLoaderPartsSitAtTheirAddresses) {
    const auto layer = pattern(SPLIT_REPROGRAM_BLOCK_SIZE, 9);
    writeBlock(REGION_SPLIT_LAYOUT, splitLayerAddress(2), layer);
    // Layer 2 of the split layout lands at 0x7000.
    EXPECT_EQ(device.readFlash(REGION_SPLIT_LAYOUT, 0x7000, SPLIT_REPROGRAM_BLOCK_SIZE), layer);

    // The 4 KB part is erased with address 0 and lives at 0x100000.
    device.writeFlash(REGION_LDROM, LDROM_4K_BASE, pattern(LDROM_4K_SIZE, 1));
    link.exchange(erasePacket(REGION_LDROM, LDROM_LAYOUT_4K.eraseLength, LDROM_LAYOUT_4K.eraseAddress));
    EXPECT_THAT(device.readFlash(REGION_LDROM, LDROM_4K_BASE, LDROM_4K_SIZE), Each(0xFF));

    const auto image = pattern(200, 5);
    // The 8 KB part is written and read through the link rather than set directly.
    writeBlock(REGION_LDROM, LDROM_8K_BASE, image);
    EXPECT_EQ(readBlock(REGION_LDROM, LDROM_8K_BASE, 200), image);
    EXPECT_TRUE(device.protocolErrors().empty());
}

// Each case runs on a fresh link with the error list cleared, and must come back echoing its code
// with status 0 and exactly one logged error.
TEST_F(DevsimTest, FlashAccessOutsideTheMapOrModeIsRefused) {
    Device& application = simulator.addDevice(Product::NumPad);
    Device& bootLoader = simulator.addDevice(Product::Harvex, Mode::BootLoader);
    struct Case {
        Device* device;
        HID_CMD_PACKET packet;
    };
    const std::vector<std::uint8_t> piece(8, 0x11);
    auto tooLong = writePacket(REGION_DATAFLASH, 0, piece);
    // Byte 1 of an otherwise valid write packet is overwritten with 57, a value the device must
    // refuse.
    tooLong[1] = 57;
    const std::vector<Case> cases{
        {&application, writePacket(REGION_APROM, 0, piece)},            // image only through a boot loader
        {&application, readPacket(REGION_DATAFLASH, 0x1FFFC, 8)},       // past the end of data flash
        {&application, erasePacket(REGION_LDROM, 8192, LDROM_4K_BASE)}, // longer than the 4 KB part
        {&application, tooLong},
        {&application, readPacket(5, 0, 8)},
        {&bootLoader, writePacket(REGION_LDROM, LDROM_4K_BASE, piece)}, // a boot loader cannot rewrite itself
    };
    for (const auto& c : cases) {
        c.device->clearProtocolErrors();
        Link link = vendorLink(*c.device);
        const auto reply = link.exchange(c.packet);
        ASSERT_TRUE(reply.transfer.ok());
        EXPECT_EQ(reply[0], c.packet[0]);
        // Reports the case's code when the status check fails.
        EXPECT_EQ(reply[1], 0) << "code " << int(c.packet[0]);
        EXPECT_EQ(c.device->protocolErrors().size(), 1u);
    }
    // None of the refused writes stored anything.
    EXPECT_THAT(application.readFlash(REGION_APROM, 0, 8), Each(0xFF));
    EXPECT_THAT(bootLoader.readFlash(REGION_LDROM, LDROM_4K_BASE, 8), Each(0xFF));
}

} // namespace
} // namespace devsim::testing
