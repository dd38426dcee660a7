/*
 * Exercises the faults that can be set on a simulated device. These cover dropped, late, held,
 * wrong-echo and truncated replies, strict flash, refused write pieces and discarded writes, and a
 * disconnect after a number of reports. They also cover refused vendor connections and a vendor
 * collection that shows up late. Most tests use the DevsimFault numpad, its vendor socket name and
 * an open link. sendUnanswered proves the device saw a report but sent nothing back, and replyLag
 * measures the gap between a request and its reply from the transcript. Each setFaults call takes
 * a whole Faults value: the tests use it to clear faults, restart counters and release held
 * reports.
 */
#include "devsim_test_support.h"

#include <gmock/gmock.h>

namespace devsim::testing {
namespace {

using ::testing::Each;

// Finds the first host-to-device entry whose command code, at report byte 1 after the report id,
// matches and whose next entry is a reply, and returns the time between them; -1 ms when no such
// pair exists.
std::chrono::milliseconds replyLag(const Simulator& simulator, BYTE code) {
    const auto transcript = simulator.transcript();
    for (std::size_t i = 0; i + 1 < transcript.size(); ++i) {
        if (transcript[i].toDevice && transcript[i].report[1] == code && !transcript[i + 1].toDevice)
            return std::chrono::duration_cast<std::chrono::milliseconds>(transcript[i + 1].time -
                                                                         transcript[i].time);
    }
    return std::chrono::milliseconds(-1);
}

class DevsimFault : public DevsimTest {
protected:
    // Declaration order makes the device exist before its socket name and link are taken.
    Device& device = simulator.addDevice(Product::NumPad);
    std::string vendor = vendorSocket(device);
    Link link = vendorLink(device);
};

// Setting noReplyCode limits the drop to that one code, and after reset() every code is dropped.
TEST_F(DevsimFault, NoReplyDropsTheReportForEveryCodeOrOne) {
    Faults faults;
    faults.noReply = true;
    faults.noReplyCode = HIDCMD_SET_LAYER;
    device.setFaults(faults);
    EXPECT_TRUE(sendUnanswered(link, vendor, commandPacket(HIDCMD_SET_LAYER, 1)));
    EXPECT_EQ(device.layer(), 0); // dropped, not carried out
    EXPECT_TRUE(link.exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());

    faults.noReplyCode.reset();
    device.setFaults(faults);
    EXPECT_TRUE(sendUnanswered(link, vendor, commandPacket(HIDCMD_GET_VERSION)));
}

// The 40 ms late reply for GET_VERSION adds to the 3 ms reply delay, so that reply waits at least
// 43 ms while other codes wait at least 3 ms.
TEST_F(DevsimFault, LateRepliesAndReplyDelayNeverComeEarly) {
    Faults faults;
    faults.lateReply = std::chrono::milliseconds(40);
    faults.lateReplyCode = HIDCMD_GET_VERSION;
    faults.replyDelay = std::chrono::milliseconds(3);
    device.setFaults(faults);
    ASSERT_TRUE(link.exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());
    ASSERT_TRUE(link.exchange(commandPacket(HIDCMD_GET_LAYER, 1)).transfer.ok());
    EXPECT_GE(replyLag(simulator, HIDCMD_GET_VERSION), std::chrono::milliseconds(43));
    EXPECT_GE(replyLag(simulator, HIDCMD_GET_LAYER), std::chrono::milliseconds(3));
}

// A held code is neither carried out nor answered, while other codes still are; the next setFaults
// call carries it out and sends its reply.
TEST_F(DevsimFault, HeldReportsWaitUntilTheFaultsAreSetAgain) {
    Faults faults;
    faults.heldReplyCode = HIDCMD_SET_LAYER;
    device.setFaults(faults);
    EXPECT_TRUE(sendUnanswered(link, vendor, commandPacket(HIDCMD_SET_LAYER, 1)));
    EXPECT_EQ(device.layer(), 0); // not carried out yet
    EXPECT_TRUE(link.exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());

    device.setFaults({});
    // The held reply arrives with no new request.
    const auto reply = link.receive();
    ASSERT_TRUE(reply.transfer.ok());
    EXPECT_EQ(reply[0], HIDCMD_SET_LAYER);
    EXPECT_EQ(device.layer(), 1);
}

// The numpad's reply is delayed 500 ms, yet the split device answers first, so lateness holds up
// only its own device.
TEST_F(DevsimFault, ALateDeviceDoesNotHoldUpAnother) {
    Device& other = simulator.addDevice(Product::Split);
    Faults faults;
    faults.lateReply = std::chrono::milliseconds(500);
    device.setFaults(faults);
    ASSERT_TRUE(link.send(commandPacket(HIDCMD_GET_VERSION)));
    ASSERT_TRUE(vendorLink(other).exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());
    ASSERT_TRUE(link.receive().transfer.ok());

    std::vector<std::string> repliesInOrder;
    for (const auto& entry : simulator.transcript()) {
        if (!entry.toDevice)
            repliesInOrder.push_back(entry.socketName);
    }
    EXPECT_EQ(repliesInOrder, (std::vector<std::string>{vendorSocket(other), vendor}));
}

// With the wrong echo limited to HIDCMD_READ, other codes still echo correctly.
TEST_F(DevsimFault, WrongEchoAndTruncatedReplies) {
    Faults faults;
    faults.wrongEcho = true;
    faults.wrongEchoCode = HIDCMD_READ;
    device.setFaults(faults);
    EXPECT_EQ(link.exchange(commandPacket(HIDCMD_GET_VERSION))[0], HIDCMD_GET_VERSION);
    const auto reply = link.exchange(readPacket(REGION_DATAFLASH, 0, 8));
    EXPECT_FALSE(replyEchoes(reply.payload(), 64, HIDCMD_READ));

    faults = {};
    faults.truncatedReplySize = 10;
    device.setFaults(faults);
    const auto truncated = link.exchange(commandPacket(HIDCMD_GET_VERSION));
    // 10 bytes moved, report id included, and the first payload byte still carries the code.
    EXPECT_EQ(truncated.moved(), 10);
    EXPECT_EQ(truncated[0], HIDCMD_GET_VERSION);
}

// A count of 1 truncates only the first matching reply to 3 bytes; the next reply is a full 65
// bytes.
TEST_F(DevsimFault, TruncationCanStopAfterSomeReplies) {
    Faults faults;
    faults.truncatedReplySize = 3;
    faults.truncatedReplyCode = HIDCMD_GET_VERSION;
    faults.truncatedReplyCount = 1;
    device.setFaults(faults);
    EXPECT_EQ(link.exchange(commandPacket(HIDCMD_GET_VERSION)).moved(), 3);
    EXPECT_EQ(link.exchange(commandPacket(HIDCMD_GET_VERSION)).moved(), 65);
    device.setFaults(faults); // counted again from here
    EXPECT_EQ(link.exchange(commandPacket(HIDCMD_GET_VERSION)).moved(), 3);
}

// Strict flash: a piece over bytes not erased since their last write is refused and stores
// nothing; after an erase the same piece is taken. Without it the piece clears bits.
TEST_F(DevsimFault, StrictFlashRefusesWritesOverUnerasedBytes) {
    const std::vector<std::uint8_t> first(8, 0xF0);
    const std::vector<std::uint8_t> second(8, 0x0F);
    // Writes 0xF0 to 0x200 through 0x207 before strict flash is switched on.
    ASSERT_EQ(link.exchange(writePacket(REGION_DATAFLASH, 0x200, first))[1], 1);
    Faults faults;
    faults.refuseUnerasedWrites = true;
    device.setFaults(faults);
    // Overlapping the written bytes by one is enough.
    EXPECT_EQ(link.exchange(writePacket(REGION_DATAFLASH, 0x207, second))[1], 0);
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, 0x200, 8), first);
    // The refused piece covered 0x207 to 0x20E, and its seven bytes past the written range still
    // read 0xFF.
    EXPECT_THAT(device.readFlash(REGION_DATAFLASH, 0x208, 7), Each(0xFF));
    // Bytes never written since they were erased are accepted.
    EXPECT_EQ(link.exchange(writePacket(REGION_DATAFLASH, 0x208, second))[1], 1);
    device.eraseFlash(REGION_DATAFLASH, 0x200, 8);
    EXPECT_EQ(link.exchange(writePacket(REGION_DATAFLASH, 0x200, second))[1], 1);
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, 0x200, 8), second);

    device.setFaults({});
    // Without strict flash the write only clears bits: 0xF0 over 0x0F leaves 0x00.
    EXPECT_EQ(link.exchange(writePacket(REGION_DATAFLASH, 0x200, first))[1], 1);
    EXPECT_THAT(device.readFlash(REGION_DATAFLASH, 0x200, 8), Each(0x00));
}

// The boot loader answers a refused piece with status 0 but still sends the data back. Sending the
// same piece again is accepted, so by default the fault fires once.
TEST_F(DevsimTest, BootLoaderRefusesTheNthWritePieceWithStatusZero) {
    Device& device = simulator.addDevice(Product::Harvex, Mode::BootLoader);
    Faults faults;
    faults.refuseWritePiece = 2;
    device.setFaults(faults);
    Link link = vendorLink(device);
    const std::vector<std::uint8_t> data(56, 0x3C);
    // Each piece carries 56 bytes, so consecutive pieces sit at 0, 56, 112 and on.
    const auto piece = [&](DWORD address) { return writePacket(REGION_APROM, address, data); };

    // bootWriteConfirmed compares the reply against the packet that was sent.
    EXPECT_TRUE(bootWriteConfirmed(link.exchange(piece(0)).payload(), 64, piece(0)));
    const auto refused = link.exchange(piece(56));
    EXPECT_EQ(refused[1], 0);
    EXPECT_EQ(refused[2], 0x3C); // the data still come back
    EXPECT_THAT(device.readFlash(REGION_APROM, 56, 56), Each(0xFF));
    EXPECT_TRUE(bootWriteConfirmed(link.exchange(piece(56)).payload(), 64, piece(56))); // sent again
    EXPECT_EQ(device.readFlash(REGION_APROM, 56, 56), data);

    faults.refuseWritePiece = 1;
    faults.refuseWritePieceCount = 0; // from the first on, all of them
    device.setFaults(faults);
    for (DWORD address : {112u, 168u, 224u})
        EXPECT_EQ(link.exchange(piece(address))[1], 0);
}

// In application mode a refused piece gets no reply at all and stores nothing; resending it is
// accepted.
TEST_F(DevsimFault, ApplicationLeavesARefusedPieceUnansweredAndCanDiscardWrites) {
    Faults faults;
    faults.refuseWritePiece = 1;
    device.setFaults(faults);
    const std::vector<std::uint8_t> data(8, 0x42);
    EXPECT_TRUE(sendUnanswered(link, vendor, writePacket(REGION_DATAFLASH, 0x100, data)));
    EXPECT_THAT(device.readFlash(REGION_DATAFLASH, 0x100, 8), Each(0xFF));
    EXPECT_EQ(link.exchange(writePacket(REGION_DATAFLASH, 0x100, data))[1], 1);
    EXPECT_EQ(device.readFlash(REGION_DATAFLASH, 0x100, 8), data);

    faults = {};
    faults.discardWritesToRegion = REGION_LDROM;
    device.setFaults(faults);
    // A discarded write still reports status 1 but leaves the flash erased.
    EXPECT_EQ(link.exchange(writePacket(REGION_LDROM, LDROM_4K_BASE, data))[1], 1);
    EXPECT_THAT(device.readFlash(REGION_LDROM, LDROM_4K_BASE, 8), Each(0xFF));
}

// After two reports the device answers the second and then goes away: reads fail with ENODEV and
// every socket file is removed. Once plugged in again, three more reports are all answered.
TEST_F(DevsimFault, DisconnectAfterNReportsOnce) {
    Faults faults;
    faults.disconnectAfterReports = 2;
    device.setFaults(faults);
    EXPECT_TRUE(link.exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());
    EXPECT_TRUE(link.exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok()); // answered, then away
    EXPECT_EQ(link.receive().error(), ENODEV);
    EXPECT_FALSE(device.present());
    EXPECT_TRUE(socketFiles().empty());

    device.plugIn();
    Link again = vendorLink(device);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(again.exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());
}

// The vendor socket file stays and enumeration still lists both interfaces. Opening it fails with
// Gone, while the keyboard collection still opens.
TEST_F(DevsimFault, RefusedConnectionsLeaveTheSocketInPlace) {
    Faults faults;
    faults.refuseVendorConnections = true;
    device.setFaults(faults);
    EXPECT_TRUE(std::filesystem::exists(busFolder / vendor));
    EXPECT_EQ(bus.enumerate(0x1C6C, PID_NUMPAD).size(), 2u);
    const auto refused = bus.open(busFolder / vendor);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(*refused.detail(), platform::HidOpenFault::Gone); // not a permission problem to show
    EXPECT_TRUE(Link(bus, "1c6c_c001_00_0001_0006.sock").opened());

    device.setFaults({});
    EXPECT_TRUE(Link(bus, vendor).exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());
    // Refused connections are not counted as simulator errors.
    EXPECT_TRUE(simulator.errors().empty());
}

TEST_F(DevsimFault, ALateVendorCollectionComesAfterTheOthersAtEveryPlugIn) {
    Faults faults;
    faults.vendorCollectionLate = std::chrono::milliseconds(300);
    device.setFaults(faults);
    for (int plug = 0; plug < 2; ++plug) {
        SCOPED_TRACE(plug);
        device.unplug();
        const auto pluggedAt = std::chrono::steady_clock::now();
        device.plugIn();
        // When this enumeration finishes inside the 300 ms, it lists two interfaces, none with
        // usage 0, so the vendor collection is not among them yet. On a slow machine the snapshot
        // can be late, so the check is skipped.
        const auto firstSeen = bus.enumerate(0x1C6C, PID_NUMPAD);
        const bool early = std::chrono::steady_clock::now() - pluggedAt < faults.vendorCollectionLate;
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(busFolder / vendor); }));
        if (early) {
            ASSERT_EQ(firstSeen.size(), 2u);
            EXPECT_TRUE(std::none_of(firstSeen.begin(), firstSeen.end(),
                                     [](const platform::HidInterfaceInfo& info) { return info.usage == 0; }));
        }
        // The vendor socket never appears before the delay has passed, on either plug.
        EXPECT_GE(std::chrono::steady_clock::now() - pluggedAt, faults.vendorCollectionLate);
        EXPECT_TRUE(std::filesystem::exists(busFolder / "1c6c_c001_01_000c_0001.sock"));
        EXPECT_TRUE(Link(bus, vendor).exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());
    }
    // A boot loader shows its one collection at once.
    device.setMode(Mode::BootLoader);
    ASSERT_TRUE(device.waitForMode(Mode::BootLoader, kPatience));
    EXPECT_EQ(device.socketNames().size(), 1u);
    EXPECT_TRUE(simulator.errors().empty());
}

// A mouse whose vendor collection lies beside its consumer control needs no stand-in: the
// interface shows its consumer control alone until the vendor collection comes, after every
// reset too.
TEST_F(DevsimTest, ALateVendorCollectionBesideAConsumerControlComesAlone) {
    // Added unplugged so that the first plug can be timed. The second round comes back to
    // application mode from the boot loader, through setMode.
    Device& mouse =
        simulator.addUnpluggedDevice(Product::Harvex, Mode::Application, MouseLayout::VendorOnMi02);
    Faults faults;
    faults.vendorCollectionLate = std::chrono::milliseconds(300);
    mouse.setFaults(faults);
    const std::vector<std::string> early{"1c6c_c804_00_0001_0002.sock", "1c6c_c804_01_0001_0006.sock",
                                         "1c6c_c804_02_000c_0001.sock"};
    std::vector<std::string> whole = early;
    whole.push_back("1c6c_c804_02_ff00_0000.sock");
    for (int plug = 0; plug < 2; ++plug) {
        SCOPED_TRACE(plug);
        const auto pluggedAt = std::chrono::steady_clock::now();
        if (plug == 0)
            mouse.plugIn();
        else
            mouse.setMode(Mode::Application);
        const auto firstSeen = mouse.socketNames();
        // The early list is checked only when the snapshot came inside the delay.
        if (std::chrono::steady_clock::now() - pluggedAt < faults.vendorCollectionLate) {
            EXPECT_EQ(firstSeen, early);
        }
        ASSERT_TRUE(eventually([&] { return mouse.socketNames().size() == whole.size(); }));
        // The four names are already in sorted order, matching the sorted listing socketFiles
        // returns.
        EXPECT_EQ(socketFiles(), whole);
        EXPECT_TRUE(vendorLink(mouse).exchange(commandPacket(HIDCMD_GET_VERSION)).transfer.ok());
        mouse.setMode(Mode::BootLoader);
        ASSERT_TRUE(mouse.waitForMode(Mode::BootLoader, kPatience));
    }
    EXPECT_TRUE(simulator.errors().empty());
}

} // namespace
} // namespace devsim::testing
