/*
 * Tests how simulated devices handle a flash write packet over bytes written since their last
 * erase. The device confirms the write and ANDs the piece into the old bytes, and the simulator
 * appends a note naming the region, address, length and the first unerased address and count. The
 * tests also check that each product's erase packet clears the block so the next piece lands as
 * sent, and they check the note's text form. The split keyboard's erase applies to whichever layer
 * is written next, and only once.
 */
#include "devsim_test_support.h"

#include <gmock/gmock.h>

namespace devsim::testing {
namespace {

using ::testing::Each;
using ::testing::HasSubstr;

using Bytes = std::vector<std::uint8_t>;

// Collects the UnerasedWrite of every note entry in transcript order, skipping all other entries.
std::vector<UnerasedWrite> notes(const Simulator& simulator) {
    std::vector<UnerasedWrite> found;
    for (const auto& entry : simulator.transcript()) {
        if (entry.isNote())
            found.push_back(*entry.unerasedWrite);
    }
    return found;
}

// Every block the program writes, with the erase its sequence sends first: after that
// erase a piece lands as sent; without it, the piece only clears bits and is noted.
TEST(DevsimFlash, APieceOverUnerasedBytesClearsOnlyBitsAndIsNoted) {
    // erase is the packet that clears the block holding address in region; mode picks whether the
    // device starts in its application or a boot loader.
    struct Case {
        const char* name;
        Product product;
        Mode mode;
        HID_CMD_PACKET erase;
        BYTE region;
        DWORD address;
    };
    const Case cases[] = {
        {"key map", Product::Zephyk, Mode::Application,
         erasePacket(REGION_DATAFLASH, FULL_REPROGRAM_BLOCK_SIZE, KEYMAP_BLOCK_ADDR), REGION_DATAFLASH,
         KEYMAP_BLOCK_ADDR + 73 * 56},
        {"NumPad layer 2", Product::NumPad, Mode::Application,
         erasePacket(REGION_DATAFLASH, KEYPAD_REPROGRAM_BLOCK_SIZE, NUMPAD_LAYER2_ADDR), REGION_DATAFLASH,
         NUMPAD_LAYER2_ADDR},
        {"profile table", Product::Harvex, Mode::Application,
         erasePacket(REGION_DATAFLASH, PROFILE_TABLE_SIZE, PROFILE_TABLE_ADDR), REGION_DATAFLASH,
         PROFILE_TABLE_ADDR + 35 * 56},
        {"macro store", Product::Marrowin, Mode::Application,
         erasePacket(REGION_DATAFLASH, 512, KRAM_TABLE_ADDR), REGION_DATAFLASH, KRAM_TABLE_ADDR},
        // The split keyboard's erase names no layer: it clears the one written next.
        {"split layer 3", Product::Split, Mode::Application,
         erasePacket(REGION_SPLIT_LAYOUT, SPLIT_REPROGRAM_BLOCK_SIZE, 0), REGION_SPLIT_LAYOUT,
         splitLayerAddress(2) + 58 * 56},
        {"4 KB boot loader part", Product::Harvex, Mode::Application,
         erasePacket(REGION_LDROM, LDROM_4K_SIZE, 0), REGION_LDROM, LDROM_4K_BASE},
        {"8 KB boot loader part", Product::Harvex, Mode::Application,
         erasePacket(REGION_LDROM, LDROM_8K_SIZE, LDROM_8K_BASE), REGION_LDROM, LDROM_8K_BASE + 8136},
        // A boot loader clears the whole application, beyond the 0x10000 it is told.
        {"application image", Product::Harvex, Mode::BootLoader, erasePacket(REGION_APROM, 0x10000, 0),
         REGION_APROM, 0x1E000},
        {"application image, Nano100", Product::Zephyk, Mode::NanoBootLoader,
         erasePacket(REGION_APROM, 100, 0), REGION_APROM, 0x1000},
    };
    // 0x0F & 0xF3 = 0x03, so both is what the piece leaves over old bytes and piece is what lands
    // after an erase.
    const Bytes old(56, 0x0F);
    const Bytes piece(56, 0xF3);
    const Bytes both(56, 0x03);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Simulator simulator(folder.path().string());
        platform::VirtualHidBus bus(folder.path().string());
        Device& device = simulator.addDevice(c.product, c.mode);
        // Seeding through writeFlash marks the 56 bytes written but adds no note, as the final
        // count of one shows.
        device.writeFlash(c.region, c.address, old);
        Link link(bus, vendorSocket(device));

        // Byte 1 of the reply is the confirmation; the piece is accepted even though it lands over
        // unerased bytes.
        const auto unerased = link.exchange(writePacket(c.region, c.address, piece));
        EXPECT_EQ(unerased[1], 1); // confirmed all the same
        EXPECT_EQ(device.readFlash(c.region, c.address, 56), both);
        const auto transcript = simulator.transcript();
        ASSERT_TRUE(transcript.back().isNote());
        EXPECT_EQ(transcript.back().socketName, vendorSocket(device));
        // The whole 56-byte piece lies over the seeded bytes, so the written range and the
        // unerased range are the same 56 bytes from address.
        EXPECT_EQ(*transcript.back().unerasedWrite, (UnerasedWrite{c.region, c.address, 56, c.address, 56}));

        // After the erase the same piece lands unchanged and no further note is added.
        EXPECT_EQ(link.exchange(c.erase)[1], 1);
        EXPECT_EQ(link.exchange(writePacket(c.region, c.address, piece))[1], 1);
        EXPECT_EQ(device.readFlash(c.region, c.address, 56), piece);
        EXPECT_EQ(notes(simulator).size(), 1u);
        // A write over unerased flash is only noted, never counted as a protocol error.
        EXPECT_TRUE(device.protocolErrors().empty());
    }
}

TEST_F(DevsimTest, TheNoteNamesWhereTheUnerasedBytesBegin) {
    Device& device = simulator.addDevice(Product::Zephyk);
    Link link = vendorLink(device);
    const Bytes first(8, 0x00);
    // Eight zero bytes at +4 to +11 on fresh, erased flash land without a note.
    link.exchange(writePacket(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR + 4, first));
    EXPECT_TRUE(notes(simulator).empty());

    // This piece covers the block's first 56 bytes, of which only +4 to +11 were written before.
    // The note therefore gives 8 unerased bytes from KEYMAP_BLOCK_ADDR + 4, even though every byte
    // sent is 0xFF.
    link.exchange(writePacket(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, Bytes(56, 0xFF)));
    ASSERT_EQ(notes(simulator).size(), 1u);
    EXPECT_EQ(notes(simulator)[0],
              (UnerasedWrite{REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, 56, KEYMAP_BLOCK_ADDR + 4, 8}));
    const auto note = simulator.transcript().back();
    // The note's line holds the time, the socket name and a description with the hex addresses and
    // counts from its UnerasedWrite.
    EXPECT_EQ(
        formatTranscriptLine(note, note.time),
        "0.000000 1c6c_e002_01_ff00_0000.sock ! write over unerased flash: region 3 at 0xc000, 56 bytes, 8 "
        "not erased from 0xc004");
}

TEST_F(DevsimTest, ASplitEraseClearsOnlyTheLayerWrittenNext) {
    Device& device = simulator.addDevice(Product::Split);
    // Each of the first three layers is filled with 0x11, so an erase that reached too far would
    // show.
    for (int layer = 0; layer < 3; ++layer)
        device.writeFlash(REGION_SPLIT_LAYOUT, splitLayerAddress(layer),
                          Bytes(SPLIT_REPROGRAM_BLOCK_SIZE, 0x11));
    Link link = vendorLink(device);
    // The erase carries address 0; the layer it clears is decided by the next write, here at
    // splitLayerAddress(1).
    link.exchange(erasePacket(REGION_SPLIT_LAYOUT, SPLIT_REPROGRAM_BLOCK_SIZE, 0));
    link.exchange(writePacket(REGION_SPLIT_LAYOUT, splitLayerAddress(1), Bytes(56, 0x22)));

    // That whole layer was cleared: its first 56 bytes hold the piece and the rest reads 0xFF,
    // while the layers at 0 and 2 keep 0x11.
    const auto layer2 =
        device.readFlash(REGION_SPLIT_LAYOUT, splitLayerAddress(1), SPLIT_REPROGRAM_BLOCK_SIZE);
    EXPECT_THAT(Bytes(layer2.begin(), layer2.begin() + 56), Each(0x22));
    EXPECT_THAT(Bytes(layer2.begin() + 56, layer2.end()), Each(0xFF));
    for (const int layer : {0, 2})
        EXPECT_THAT(
            device.readFlash(REGION_SPLIT_LAYOUT, splitLayerAddress(layer), SPLIT_REPROGRAM_BLOCK_SIZE),
            Each(0x11));
    // The erase is spent: a second piece over the first is noted.
    link.exchange(writePacket(REGION_SPLIT_LAYOUT, splitLayerAddress(1), Bytes(56, 0x22)));
    // The only note comes from the second piece; the first landed on the freshly erased layer.
    EXPECT_EQ(notes(simulator).size(), 1u);
}

} // namespace
} // namespace devsim::testing
