/*
 * Checks the device simulator behind the virtual bus. Each collection of a simulated device is one
 * socket file in the bus folder, and only the vendor collection answers commands. Custom devices
 * may share ids, every report in either direction is logged in a transcript, and malformed reports
 * go unanswered but are recorded. Unplugging a device or destroying the simulator removes its
 * sockets.
 */
#include "devsim_test_support.h"

#include <gmock/gmock.h>

namespace devsim::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

TEST_F(DevsimTest, EachCollectionIsOneSocketNamedByIdsAndUsage) {
    struct Case {
        Product product;
        std::vector<std::string> sockets;
        // Only mice take another layout: the NumPad row keeps its vendor collection on interface
        // 01 under VendorOnMi02.
        MouseLayout layout = MouseLayout::VendorOnMi01;
    };
    // Each name joins vendor id, product id, interface number, usage page and usage in lower-case
    // hex. So interface 1 with usage page 0xFF00 and usage 0 reads "_01_ff00_0000".
    const std::vector<Case> cases{
        {Product::Zephyk, {"1c6c_e002_00_0001_0006.sock", "1c6c_e002_01_ff00_0000.sock"}},
        {Product::Split, {"1c6c_a002_00_0001_0006.sock", "1c6c_a002_01_ff00_0000.sock"}},
        {Product::Harvex3389,
         {"1c6c_c806_00_0001_0002.sock", "1c6c_c806_01_ff00_0000.sock", "1c6c_c806_02_000c_0001.sock",
          "1c6c_c806_02_0001_0080.sock"}},
        {Product::Jostrel,
         {"1c6c_c802_00_0001_0002.sock", "1c6c_c802_01_0001_0006.sock", "1c6c_c802_02_000c_0001.sock",
          "1c6c_c802_02_ff00_0000.sock"},
         MouseLayout::VendorOnMi02},
        // Keyboards and keypads have one layout.
        {Product::NumPad,
         {"1c6c_c001_00_0001_0006.sock", "1c6c_c001_01_ff00_0000.sock"},
         MouseLayout::VendorOnMi02},
    };
    std::vector<std::string> all;
    for (const auto& c : cases) {
        const Device& device = simulator.addDevice(c.product, Mode::Application, c.layout);
        EXPECT_THAT(device.socketNames(), UnorderedElementsAreArray(c.sockets));
        all.insert(all.end(), c.sockets.begin(), c.sockets.end());
    }
    EXPECT_THAT(socketFiles(), UnorderedElementsAreArray(all));

    // Enumerating by the mouse's ids returns its four collections, the one at index 1 being the
    // vendor collection of interface 1.
    const auto mouse = bus.enumerate(0x1C6C, 0xC806);
    ASSERT_EQ(mouse.size(), 4u);
    EXPECT_EQ(mouse[1].interfaceNumber, 1);
    EXPECT_EQ(mouse[1].usagePage, 0xFF00);
    EXPECT_TRUE(simulator.errors().empty());
}

TEST_F(DevsimTest, OnlyTheVendorCollectionAnswers) {
    for (const MouseLayout layout : {MouseLayout::VendorOnMi01, MouseLayout::VendorOnMi02}) {
        // Harvex takes the VendorOnMi01 layout and HarvexPro the VendorOnMi02 one, so the vendor
        // socket moves between interfaces.
        SCOPED_TRACE(static_cast<int>(layout));
        Device& device =
            simulator.addDevice(layout == MouseLayout::VendorOnMi01 ? Product::Harvex : Product::HarvexPro,
                                Mode::Application, layout);
        for (const auto& name : device.socketNames()) {
            if (name == vendorSocket(device))
                continue;
            Link silent(bus, name);
            ASSERT_TRUE(silent.opened()) << name;
            // Non-vendor sockets open but leave a command unanswered, and this must not be logged
            // as a protocol error.
            EXPECT_TRUE(sendUnanswered(silent, name, commandPacket(HIDCMD_GET_VERSION))) << name;
        }
        Link vendor = vendorLink(device);
        EXPECT_TRUE(vendor.exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());
        EXPECT_TRUE(device.protocolErrors().empty());
    }
}

TEST_F(DevsimTest, CustomDevicesWithTheSameIdsOnOtherInterfacesBothAnswer) {
    // Each collection gives an interface number, usage page, usage and a flag. The second device
    // takes interfaces 2 and 3, both flagged true and both expected to answer.
    simulator.addCustomDevice(0x1234, 0x5678, {{0, 0x0001, 0x0006, false}, {1, 0xFF00, 0, true}});
    Device& second = simulator.addCustomDevice(0x1234, 0x5678, {{2, 0xFF00, 0, true}, {3, 0xFF00, 0, true}});
    // 0x020304 comes back split into reply bytes 1 to 3 as 2, 3 and 4.
    second.setFirmwareVersion(0x020304);

    EXPECT_THAT(socketFiles(), ElementsAre("1234_5678_00_0001_0006.sock", "1234_5678_01_ff00_0000.sock",
                                           "1234_5678_02_ff00_0000.sock", "1234_5678_03_ff00_0000.sock"));
    for (const char* name : {"1234_5678_02_ff00_0000.sock", "1234_5678_03_ff00_0000.sock"}) {
        Link link(bus, name);
        const auto reply = link.exchange(commandPacket(HIDCMD_GET_VERSION));
        ASSERT_TRUE(reply.transfer.ok()) << name;
        EXPECT_EQ(reply[1], 2);
        EXPECT_EQ(reply[2], 3);
        EXPECT_EQ(reply[3], 4);
    }
}

TEST_F(DevsimTest, TranscriptHoldsBothDirections) {
    Device& device = simulator.addDevice(Product::NumPad);
    device.setLayer(1);
    Link link = vendorLink(device);
    const auto packet = commandPacket(HIDCMD_GET_LAYER, 1);
    ASSERT_TRUE(link.exchange(packet).transfer.ok());

    const auto transcript = simulator.transcript();
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0].socketName, "1c6c_c001_01_ff00_0000.sock");
    EXPECT_TRUE(transcript[0].toDevice);
    // Both directions log 65 bytes, and the outgoing record is the report exactly as written,
    // report id byte first.
    EXPECT_EQ(transcript[0].size, 65u);
    EXPECT_EQ(transcript[0].report, toReport(packet));
    EXPECT_FALSE(transcript[1].toDevice);
    EXPECT_EQ(transcript[1].size, 65u);
    EXPECT_THAT(std::vector(transcript[1].report.begin(), transcript[1].report.begin() + 3),
                ElementsAre(0, HIDCMD_GET_LAYER, 1));
    EXPECT_LE(transcript[0].time, transcript[1].time);

    // Formatted against its own time, the offset is 0.000000. The 41 characters are that
    // 8-character offset, a space, the 27-character socket name, " > " for a report to the device,
    // and the report id byte 00.
    EXPECT_EQ(formatTranscriptLine(transcript[0], transcript[0].time).substr(0, 41),
              "0.000000 1c6c_c001_01_ff00_0000.sock > 00");
    simulator.clearTranscript();
    EXPECT_TRUE(simulator.transcript().empty());
}

TEST_F(DevsimTest, MalformedReportsAreNotAnsweredAndAreReported) {
    Device& device = simulator.addDevice(Product::Split);
    auto packet = commandPacket(HIDCMD_GET_VERSION);
    platform::HidReport report = toReport(packet);
    // The write itself succeeds; only the simulator rejects the report.
    report[0] = 2; // report id other than 0
    auto connection = platform::connectionOf(bus.open(bus.folder() + "/" + vendorSocket(device)));
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->write(report, std::chrono::milliseconds(2000)).ok());
    // Waiting for the error first ensures the device has handled the report before the
    // zero-timeout read checks that no reply came.
    ASSERT_TRUE(eventually([&] { return !device.protocolErrors().empty(); }));
    platform::HidReport reply{};
    EXPECT_FALSE(connection->read(reply, std::chrono::milliseconds(0)).ok());
}

TEST_F(DevsimTest, UnplugRemovesSocketsAndClosesConnections) {
    Device& device = simulator.addDevice(Product::Zephyk);
    Link link = vendorLink(device);
    device.unplug();
    EXPECT_TRUE(socketFiles().empty());
    EXPECT_FALSE(device.present());
    // A link held across the unplug fails with ENODEV.
    EXPECT_EQ(link.receive().error(), ENODEV);

    device.plugIn();
    // Plugging back in recreates both Zephyk sockets, and a fresh link answers.
    EXPECT_EQ(socketFiles().size(), 2u);
    EXPECT_TRUE(vendorLink(device).exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());
}

TEST(DevsimLifetime, DestructionRemovesEverySocket) {
    TempFolder folder;
    {
        Simulator simulator(folder / "bus");
        simulator.addDevice(Product::Jostrel);
        simulator.addDevice(Product::Marrowin, Mode::NanoBootLoader);
        // Jostrel has four collection sockets, as the first test lists, and the Marrowin boot
        // loader adds one, for five.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "bus"), {}), 5);
    }
    // The folder itself stays; only the sockets are gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "bus"), {}), 0);
}

} // namespace
} // namespace devsim::testing
