/*
 * Tests the reset packet's path between a simulated device's application and its boot loader. The
 * application replies, its connection and sockets go away, and the device returns with a single
 * boot loader socket; a reset sent there brings the application sockets back. The tests also cover
 * unplugging during the restart delay and the id records each boot loader reads to learn the
 * application's ids. They also check the firmware version reported once an image has been written
 * in the boot loader.
 */
#include "devsim_test_support.h"
#include "platform/byte_order.h"

#include <gmock/gmock.h>

namespace devsim::testing {
namespace {

using ::testing::ElementsAre;

// Reset from the application: reply first, then away, then back as the boot loader.
TEST(DevsimReset, ResetLeadsIntoTheProductsBootLoaderAndBack) {
    // override, when set, replaces the product's boot loader before the reset; expected is the
    // mode the reset must reach and bootSocket the only socket it may then show.
    struct Case {
        Product product;
        std::optional<Mode> override;
        Mode expected;
        std::string bootSocket;
    };
    const Case cases[] = {
        {Product::Zephyk, std::nullopt, Mode::NanoBootLoader, "060b_e000_00_ff00_0000.sock"},
        {Product::BleNumPad, std::nullopt, Mode::NanoBootLoader, "060b_e000_00_ff00_0000.sock"},
        {Product::Harvex, std::nullopt, Mode::BootLoader, "060b_2320_00_ff00_0000.sock"},
        {Product::Split, Mode::AltBootLoader, Mode::AltBootLoader, "0483_2320_00_ff00_0000.sock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(productName(c.product)));
        TempFolder folder;
        Simulator simulator(folder.path().string());
        platform::VirtualHidBus bus(folder.path().string());
        Device& device = simulator.addDevice(c.product);
        if (c.override)
            device.setBootLoader(*c.override);
        const auto applicationSockets = device.socketNames();

        Link application(bus, vendorSocket(device));
        // The reply arrives before the device leaves: byte 0 echoes the command and byte 1 is 1.
        const auto reply = application.exchange(resetPacket());
        ASSERT_TRUE(reply.transfer.ok());
        EXPECT_EQ(reply[0], HIDCMD_RESET);
        EXPECT_EQ(reply[1], 1);
        EXPECT_EQ(application.receive().error(), ENODEV); // the connection went with the device

        ASSERT_TRUE(device.waitForMode(c.expected, kPatience));
        EXPECT_THAT(device.socketNames(), ElementsAre(c.bootSocket));
        // Only the boot loader's socket file is left in the bus folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

        Link bootLoader(bus, c.bootSocket);
        // A reset sent to the boot loader returns the device to its application with the socket
        // names it had before.
        EXPECT_EQ(bootLoader.exchange(resetPacket())[1], 1);
        ASSERT_TRUE(device.waitForMode(Mode::Application, kPatience));
        EXPECT_EQ(device.socketNames(), applicationSockets);
        EXPECT_TRUE(device.protocolErrors().empty());
    }
}

TEST_F(DevsimTest, UnplugDuringTheRestartKeepsTheDeviceAway) {
    Device& device = simulator.addDevice(Product::NumPad);
    // The restart takes 20 ms; unplugging inside that time and then waiting 100 ms shows that the
    // pending restart does not bring the device back on its own.
    device.setResetDelay(std::chrono::milliseconds(20));
    ASSERT_TRUE(vendorLink(device).exchange(resetPacket()).transfer.ok());
    device.unplug();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(device.present());
    EXPECT_TRUE(socketFiles().empty());
    device.plugIn();
    // Plugging in again shows one socket, with the name the first test gives a Harvex in
    // BootLoader, not an application socket.
    EXPECT_THAT(socketFiles(), ElementsAre("060b_2320_00_ff00_0000.sock"));
}

// Each boot loader finds the device's application ids in its own id record.
TEST_F(DevsimTest, IdRecordsCarryTheApplicationIds) {
    struct Case {
        Product product;
        Mode mode;
        DWORD address;
    };
    // Each case reads 4 bytes of an id record; payload bytes 2 and 3 hold the product id and bytes
    // 4 and 5 the vendor id, read with getU16.
    const Case cases[] = {
        {Product::Split, Mode::BootLoader, ID_BLOCK_ADDR},
        {Product::Harvex, Mode::BootLoader, ID_BLOCK_ADDR + 2044},
        {Product::Harvex, Mode::BootLoader, ID_PAIR_ADDR},
        {Product::Marrowin, Mode::NanoBootLoader, NANO_ID_BLOCK_ADDR + 508},
        {Product::Jostrel, Mode::AltBootLoader, ALT_ID_BLOCK_ADDR + 508},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        Device& device = simulator.addDevice(c.product, c.mode);
        Link link = vendorLink(device);
        const auto reply = link.exchange(readPacket(REGION_DATAFLASH, c.address, 4));
        ASSERT_TRUE(replyEchoes(reply.payload(), 64, HIDCMD_READ));
        const auto ids = applicationIds(c.product);
        EXPECT_EQ(platform::getU16(reply.payload(), 2), ids.productId);
        EXPECT_EQ(platform::getU16(reply.payload(), 4), ids.vendorId);
        device.unplug(); // the next case may use the same boot loader
    }
}

TEST_F(DevsimTest, IdRecordsCanBeOverridden) {
    Device& device = simulator.addDevice(Product::Split, Mode::BootLoader);
    // Sets the ids to product 0xC805 under vendor 0x1C6C; the writeFlash below then replaces the
    // id block's first two bytes.
    device.setIdRecords({0x1C6C, 0xC805});
    const std::vector<std::uint8_t> other{0x99, 0x99};
    device.writeFlash(REGION_DATAFLASH, ID_BLOCK_ADDR, other);
    Link link = vendorLink(device);
    const auto block = link.exchange(readPacket(REGION_DATAFLASH, ID_BLOCK_ADDR, 4));
    // Data starts at report byte 3. The block shows the two written bytes, then the vendor id low
    // byte first, while the pair record still holds 0xC805 and then 0x1C6C, so the flash write
    // reached only the block.
    EXPECT_THAT(std::vector(block.report.begin() + 3, block.report.begin() + 7),
                ElementsAre(0x99, 0x99, 0x6C, 0x1C));
    const auto pair = link.exchange(readPacket(REGION_DATAFLASH, ID_PAIR_ADDR, 4));
    EXPECT_THAT(std::vector(pair.report.begin() + 3, pair.report.begin() + 7),
                ElementsAre(0x05, 0xC8, 0x6C, 0x1C));
}

TEST_F(DevsimTest, BootLoaderEchoesWritePiecesAndTheNewVersionFollowsAFlash) {
    Device& device = simulator.addDevice(Product::Zephyk);
    // The device reports 0x010000 until an image is written in its boot loader; after that it
    // reports 0x020103.
    device.setFirmwareVersion(0x010000);
    device.setVersionAfterFlash(0x020103);

    // Each restart uses a new link, because a reset ends the connection it arrived on.
    const auto restart = [&](Mode into) {
        vendorLink(device).exchange(resetPacket());
        return device.waitForMode(into, kPatience);
    };
    // There and back without an image: the version stays.
    ASSERT_TRUE(restart(Mode::NanoBootLoader));
    ASSERT_TRUE(restart(Mode::Application));
    // Without an image written, the version stays 0x010000.
    EXPECT_EQ(device.firmwareVersion(), 0x010000u);

    ASSERT_TRUE(restart(Mode::NanoBootLoader));
    Link link = vendorLink(device);
    // The image area is erased first so that the pieces land as sent.
    EXPECT_EQ(link.exchange(erasePacket(REGION_APROM, 100, 0))[1], 1);
    std::vector<std::uint8_t> image(100);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(0xA0 ^ i);
    // flashPieces splits the 100 bytes into pieces, each with its offset and length; the boot
    // loader must echo every write packet back.
    for (const auto& piece : flashPieces(100)) {
        const auto packet =
            writePacket(REGION_APROM, piece.offset, std::span(image).subspan(piece.offset, piece.length));
        const auto reply = link.exchange(packet);
        EXPECT_TRUE(bootWriteConfirmed(reply.payload(), 64, packet)) << piece.offset;
    }
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, 100), image);
    // The new version takes effect only on the way back to the application.
    EXPECT_EQ(device.firmwareVersion(), 0x010000u);

    ASSERT_TRUE(restart(Mode::Application));
    const auto version = vendorLink(device).exchange(commandPacket(HIDCMD_GET_VERSION));
    // Bytes 2 to 4 of the reply are the three bytes of 0x020103, highest first.
    EXPECT_THAT(std::vector(version.report.begin() + 1, version.report.begin() + 5),
                ElementsAre(0xF0, 2, 1, 3));
    EXPECT_TRUE(device.protocolErrors().empty());
}

} // namespace
} // namespace devsim::testing
